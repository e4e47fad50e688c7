"""What a user's terminal hears of a running Kippwerk: its own German lines
only. The toolkit's English lines stay off it (a lost X server is told in
one German line), and a mistyped option is named once."""

import shutil
import tempfile
from pathlib import Path

import pytest

from kippwerk_x11 import check, wait_for

LOST = "kippwerk: die Verbindung zum X-Server ist abgebrochen"


def test_lost_x_server_is_one_german_line(kw, own_desktop):
    lost = own_desktop(wm=None, tray=False)
    kw = kw.on(lost)
    kw.launch()
    kw.wait_tooltip("Kippwerk - Aktiv", timeout=30)  # it runs on its own display
    lost.end_server()
    kw.wait_exit(30)
    lines = kw.stderr_noise()
    check(LOST in lines, f"the loss is told: {lines}")
    check(all(line.startswith("kippwerk: ") for line in lines),
          f"and nothing but its own lines: {lines}")


@pytest.fixture
def wayland_nowhere(kw):
    """The environment of a Wayland session whose display is not there. Its
    runtime directory is as short as a real one (/run/user/<uid>): a socket's
    path must fit in 108 bytes, which the case's folder in a deep build tree
    may not, and then the Wayland library itself prints an error."""
    run = Path(tempfile.mkdtemp(prefix="kw-run-"))
    env = kw.env(WAYLAND_DISPLAY="wayland-kippwerk-nirgends", XDG_SESSION_TYPE="wayland",
                 XDG_RUNTIME_DIR=str(run))
    del env["QT_QPA_PLATFORM"]
    yield env
    shutil.rmtree(run, ignore_errors=True)


def test_toolkit_warnings_stay_off_the_terminal(kw, wayland_nowhere):
    """A Wayland display that is not there: the toolkit falls back to X11 and
    warns in English; the user hears nothing of it."""
    kw.start(env=wayland_nowhere)
    kw.exit_through_menu()
    check(kw.stderr_noise() == [], f"the terminal heard: {kw.stderr_noise()}")


def test_toolkit_speaks_when_asked_to(kw, wayland_nowhere):
    """The positive control: a logging rule for the toolkit lets its lines through."""
    kw.start(env={**wayland_nowhere, "QT_LOGGING_RULES": "qt.qpa.*=true;kippwerk.menu.info=true"})
    kw.exit_through_menu()
    check(any("wayland" in line.lower() for line in kw.stderr_noise()),
          f"the toolkit's lines for debugging: {kw.stderr_noise()[:3]}")


def test_unknown_option_is_named_once(kw, desktop):
    kw.start("--hlep")
    window = desktop.open_test_window("Fenster Option")
    desktop.press_hotkey()
    check(wait_for(lambda: desktop.is_above(window), 10), "a normal start: the hotkey flips")
    kw.exit_through_menu()
    check(kw.stderr_noise() == ["kippwerk: unbekannte Option „--hlep“, siehe --help"],
          f"named once: {kw.stderr_noise()}")
