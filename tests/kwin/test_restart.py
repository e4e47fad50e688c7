"""A KWin restart (a crash, or kwin_wayland --replace under Plasma's wrapper,
which keeps the Wayland socket): Kippwerk goes on with the new KWin where its
toolkit can connect again (Qt 6.6 and newer), with its scripts loaded there;
where it cannot, it ends with one German line, as for a lost X server."""

import re
import subprocess

from kwin_session import TIMEOUT, wait_for

LOST = "kippwerk: die Verbindung zum Wayland-Compositor ist abgebrochen"


def qt_reconnects():
    version = subprocess.run(["pkg-config", "--modversion", "Qt6Core"],
                             capture_output=True, text=True).stdout
    major, minor = map(int, re.match(r"(\d+)\.(\d+)", version).groups())
    return (major, minor) >= (6, 6)


def test_kwin_restart_is_survived_or_told(restartable_session):
    session = restartable_session
    proc = session.start_ready()
    log = session.root / f"kippwerk-{session.starts}.log"
    session.restart_kwin()
    if not qt_reconnects():
        assert proc.wait(TIMEOUT) != 0
        lines = log.read_text(errors="replace").splitlines()
        assert lines.count(LOST) == 1, lines
        assert not any("Wayland connection" in line for line in lines), lines
        return
    # Its scripts in the new KWin, and the hotkey acting there.
    wait_for("the Kippwerk script in the new KWin", session.script_loaded)
    wait_for("the windows' script in the new KWin",
             lambda: session.script_loaded("kippwerk-windows"))
    session.open_window("after the restart")
    session.activate("after the restart")
    session.press()
    wait_for("the press to put the window on top", lambda: session.above("after the restart"))
    assert proc.poll() is None
    assert f"{LOST}, Kippwerk verbindet sich neu" in log.read_text(errors="replace")
