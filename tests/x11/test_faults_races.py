"""Races and crashes: many starts at once, kills during and after a save, the
tray host or the X server gone, a window that goes while the hotkey is pressed."""

import os
import subprocess
import threading
import time

import pytest

import damaged_files
import kippwerk_x11 as kx
from kippwerk_x11 import check, wait_for

pytestmark = pytest.mark.faults

# Waits for the file named $0 to appear, then runs the program: every start
# is let go at the same moment.
HOLD_UNTIL_GO = 'echo >>"$0.waiting"; while [ ! -e "$0" ]; do sleep 0.01; done; exec "$@"'


def test_ten_starts_at_once(kw, desktop, tree, program):
    """Ten starts let go at the same moment: exactly one runs on, the others
    end with 0 and write nothing."""
    go = tree.root / "go"
    starts = [kw.launch(exe=["sh", "-c", HOLD_UNTIL_GO, go, program]) for _ in range(10)]
    waiting = tree.root / "go.waiting"
    check(wait_for(lambda: waiting.exists() and len(waiting.read_text().splitlines()) == 10, 30),
          "all ten wait for the signal")
    go.touch()

    def ended():
        return [p for p in starts if p.poll() is not None]

    check(wait_for(lambda: len(ended()) >= 9, 120), f"nine of the ten ended ({len(ended())} ended)")
    check(wait_for(desktop.icon_shown, 40), "one runs on and shows its icon")
    running = [p for p in starts if p.poll() is None]
    check(len(running) == 1, f"exactly one runs ({len(running)} running)")
    # The one that runs is the one whose icon shows and whose menu ends it (below).
    statuses = [p.returncode for p in starts if p is not running[0]]
    check(all(s == 0 for s in statuses), f"the nine exited with 0 (exit codes: {statuses})")
    check(not tree.ini.exists(), "none of them wrote the settings file")
    kw.proc = running[0]
    kw.exit_through_menu()
    check(tree.ini.exists(), "the one that ran wrote it")


def test_kill_after_menu_changes(kw, desktop, tree):
    """Menu changes, then kill -9: each change was saved at once, so the next
    start shows them and keeps the autostart entry that was chosen."""
    kw.start()
    kw.exit_through_menu()
    kw.start()
    kw.choose(kx.MENU_SOUND)
    kw.choose(kx.MENU_AKTIV)
    kw.choose(kx.MENU_AUTOSTART_USER)
    check(wait_for(tree.entry_user.exists, 10), "the autostart entry was made at once")
    saved = kx.ini_lines("[General]", "Sound=0", "Aktiv=0", "Autostart=1")
    check(wait_for(lambda: tree.ini.read_text() == saved, 10),
          f"the changes are in the file before any close: {tree.ini.read_text()!r}")
    kw.proc.kill()
    kw.wait_exit(15)
    check(tree.ini.read_text() == saved, "the kill changed the file")
    kw.start()
    check(desktop.open_menu(), "menu does not open")
    check(kw.last_menu() == kx.menu_lines(0, 0, 1),
          f"the next start shows the changes made before the kill: {kw.last_menu()}")
    desktop.close_menu()
    check(tree.entry_user.exists(), "and keeps the autostart entry")
    kw.exit_through_menu()


def test_kill_during_write(kw, tree, note, rng):
    """SIGTERM starts the save of a big file and kill -9 follows: in half of the
    rounds at a random moment within the time a save takes, in the other half
    the moment the editor's temporary file appears, so inside the writing of
    the new file. The file must always be the one from before or the one after
    the save, never one with only some of the keys written."""
    def start_ready():
        tree.ini.write_bytes(damaged_files.RACE_STATES[0])
        kw.start_ready()

    # How long an undisturbed save takes here (the sanitizer build on a loaded
    # machine may take half a minute for the 8 MB).
    start_ready()
    t0 = time.monotonic()
    kw.exit_by_signal(120)
    window = time.monotonic() - t0
    check(damaged_files.race_state(tree.ini.read_bytes()) == "new",
          "an undisturbed save writes the new state")
    iterations = int(os.environ.get("KILL_ITERATIONS", "20"))
    seen, inside, torn, missed = {}, 0, 0, 0
    for i in range(iterations):
        start_ready()
        if i % 2 == 0:
            kw.proc.terminate()
            time.sleep(rng.uniform(0, window))
            kw.proc.kill()
        else:
            watcher = damaged_files.WriteWatcher(str(tree.config), kw.proc.pid,
                                                 rng.randrange(2000) / 1e6)
            thread = threading.Thread(target=watcher.run)
            thread.start()
            kw.proc.terminate()
            thread.join(60)
            check(not thread.is_alive(), f"round {i}: the watcher hangs")
            missed += watcher.result == "missed"
        kw.wait_exit(120)
        state = damaged_files.race_state(tree.ini.read_bytes())
        torn += state is None
        seen[state or "torn"] = seen.get(state or "torn", 0) + 1
        left = list(tree.config.glob(".Kippwerk.ini.tmp-*"))
        if left:
            inside += 1
            for path in left:
                path.unlink()
    counts = " ".join(f"{state}={n}" for state, n in sorted(seen.items()))
    note(f"kill_during_write: a save takes {window * 1000:.0f} ms here; {iterations} kills: "
         f"{counts}; {inside} inside the writing of the new file (its temporary file was left "
         f"behind); {missed} times the watcher missed the writes")
    check(torn == 0, f"never a torn file ({torn} torn)")
    check(set(seen) <= {"old", "new"}, f"never only some of the keys saved: {counts}")
    check(inside > 0, f"some kills landed inside a write ({inside})")


def test_tray_host_killed(kw, desktop, tree, shots):
    """The tray host dies hard and comes back: the icon returns and still works."""
    kw.start()
    check(desktop.stop_tray_host(hard=True), "the tray is gone")
    check(wait_for(lambda: not desktop.icon_shown(), 10), "the icon went with it")
    check(kw.running(), "Kippwerk runs on")
    check(desktop.start_tray_host(), "tray host did not start again")
    check(wait_for(desktop.icon_shown, 30), "the icon is back")
    desktop.screenshot(shots / "tray-host-back.png")
    kw.choose(kx.MENU_SOUND)
    kw.exit_through_menu()
    check("Sound=0" in (tree.ini_text() or "").splitlines(),
          "the click through the returned icon was saved")


def test_x_server_goes_away(kw, own_desktop, tree, note):
    """The program's X server ends while it runs: the program must end by itself."""
    ending = own_desktop(wm=None, size="800x600x24")
    kw = kw.on(ending)
    tree.ini.write_text(kx.ini_lines("[General]", "Sound=1", "Aktiv=1", "Autostart=0"))
    before = tree.ini.read_bytes()
    kw.start_ready()
    ending.end_server(hard=True)
    t0 = time.monotonic()
    try:
        status = kw.proc.wait(30)
    except subprocess.TimeoutExpired:
        raise kx.CaseFailure("Kippwerk still runs 30 s after its X server ended") from None
    noise = kw.stderr_noise()
    note(f"x_server_goes_away: ended {time.monotonic() - t0:.0f} s after the X server, exit code "
         f"{status}: {noise[0] if noise else ''}")
    check(tree.ini.read_bytes() == before, "the settings file is left as it was")
    # Nothing but an ordinary exit code: no signal, no sanitizer abort.
    check(0 <= status <= 1, f"exit code {status} is an ordinary end")


def test_window_closes_during_press(kw, desktop, procs, rng):
    """The active window is destroyed at the moment of the press, again and again."""
    kw.start()
    for i in range(1, 21):
        desktop.open_test_window(f"Fenster weg {i}")
        window_process = procs.last
        presser = procs.start(["xdotool", "key", "ctrl+alt+t"], env=desktop.env)
        time.sleep(rng.randrange(6) / 100)
        window_process.kill()
        presser.wait()
        window_process.wait()
        if not kw.running():
            raise kx.CaseFailure(f"Kippwerk ended in round {i} with exit code "
                                 f"{kw.proc.returncode}: {kw.stderr_noise()[:3]}")
    window = desktop.open_test_window("Fenster bleibt")
    desktop.press_hotkey()
    check(wait_for(lambda: desktop.is_above(window), 10), "and a press still flips")
    kw.exit_through_menu()
