"""One instance per user: a second start ends at once (its switches still
act), the lock lives in the runtime directory or a private one in /tmp, and
/KippSet and /KippSetAndTerminate flip the active window from the command line."""

import os
import pwd
import shutil
import stat
from pathlib import Path

import pytest

import kippwerk_x11 as kx
from kippwerk_x11 import check, wait_for


def test_kippset(kw, desktop):
    window = desktop.open_test_window("Fenster KippSet")
    kw.start("/KippSet")
    check(desktop.is_above(window), "/KippSet flipped the active window")
    desktop.press_hotkey()
    check(wait_for(lambda: not desktop.is_above(window), 10),
          "and the program runs on: the hotkey flips back")
    kw.exit_through_menu()


def test_kippset_and_terminate(kw, desktop, tree):
    window = desktop.open_test_window("Fenster KippSetAndTerminate")
    kw.launch("/KippSetAndTerminate")
    status = kw.wait_exit(15)
    check(status == 0, f"exit code {status}")
    check(wait_for(lambda: desktop.is_above(window), 10), "the window was flipped")
    check(not tree.ini.exists(), "no settings file written")
    kw.launch("/kippsetandterminate")
    check(wait_for(desktop.icon_shown, 40), "a switch in other letter case should start normally")
    check(desktop.is_above(window), "a switch in other letter case flips nothing")
    # The positive control: the program that started is at work, its press flips back.
    desktop.press_hotkey()
    check(wait_for(lambda: not desktop.is_above(window), 10), "the hotkey does not flip back")
    kw.exit_through_menu()


# Where an installation keeps the tray module; a program copied alone finds it there.
INSTALLED_MODULES = [Path("/usr/lib/x86_64-linux-gnu/kippwerk"), Path("/usr/local/lib/kippwerk")]


def test_one_shot_is_the_program_alone(kw, desktop, tree):
    """The one-shot flip loads neither the tray module nor Qt; a start that
    needs the missing module says so in one line."""
    alone = tree.root / "alone"
    alone.mkdir()
    program = alone / "kippwerk"
    shutil.copy2(kw.program, program)
    window = desktop.open_test_window("Fenster ohne Qt")
    loaded = tree.root / "loaded"
    kw.launch("/KippSetAndTerminate", exe=[program],
              env=kw.env(LD_DEBUG="files", LD_DEBUG_OUTPUT=str(loaded)))
    check(kw.wait_exit(15) == 0, "the one-shot ends with 0")
    check(wait_for(lambda: desktop.is_above(window), 10), "the window was flipped")
    files = "".join(path.read_text(errors="replace") for path in tree.root.glob("loaded.*"))
    check("file=" in files, "the loader's list of files was written")
    check("libQt6" not in files and kx.TRAY_MODULE not in files,
          "the one-shot loaded nothing of Qt and not the tray module")

    if any((folder / kx.TRAY_MODULE).exists() for folder in INSTALLED_MODULES):
        pytest.skip("an installed tray module stands in for the missing one")
    kw.launch(exe=[program])
    check(kw.wait_exit(15) == 1, "a start without the tray module ends with 1")
    lines = kw.stderr_noise()
    check(len(lines) == 1 and kx.TRAY_MODULE in lines[0] and "fehlt" in lines[0],
          f"one line names the missing module: {lines}")


def test_second_instance(kw, desktop, tree):
    first = kw.start()
    kw.launch()
    status = kw.wait_exit(15)
    check(status == 0, f"the second instance exits with {status}, not 0")
    check(not tree.ini.exists(), "no settings file from the second instance")
    window = desktop.open_test_window("Fenster zweiter Start")
    kw.launch("/KippSetAndTerminate")
    kw.wait_exit(15)
    check(wait_for(lambda: desktop.is_above(window), 10),
          "the second start's switch flips all the same")
    check(first.poll() is None, "the first instance runs on")
    kw.proc = first
    desktop.press_hotkey()
    check(wait_for(lambda: not desktop.is_above(window), 10), "and its hotkey still works")
    kw.exit_through_menu()


@pytest.fixture
def qt_runtime_dirs(run_as):
    """Qt makes itself a runtime directory when there is none; those it makes here go again."""
    names = {pwd.getpwuid(os.getuid()).pw_name, *([run_as] if run_as else [])}
    made = [Path(f"/tmp/runtime-{name}") for name in names]
    made = [path for path in made if not path.exists()]
    yield
    for path in made:
        shutil.rmtree(path, ignore_errors=True)


def test_lock_without_runtime_dir(kw, tree, run_as, qt_runtime_dirs, desktop):
    """Without $XDG_RUNTIME_DIR the lock lives in /tmp/kippwerk-<uid>, a
    directory that must be the user's own and closed to everybody else."""
    own = Path(f"/tmp/kippwerk-{os.getuid()}")
    made = not own.exists()
    first = kw.start(no_runtime_dir=True)
    info = own.stat()
    check((stat.S_IMODE(info.st_mode), info.st_uid) == (0o700, os.getuid()),
          f"the lock directory is private ({oct(info.st_mode)}, owner {info.st_uid})")
    check((own / f"KippwerkMutex-{desktop.display.lstrip(':')}").is_file(),
          "the lock file of this display is in it")
    kw.launch(no_runtime_dir=True)
    status = kw.wait_exit(15)
    check(status == 0, f"the second instance exits with {status}, not 0")
    kw.proc = first
    kw.exit_through_menu()
    if made:
        shutil.rmtree(own, ignore_errors=True)
    if not run_as:
        return
    # A directory of that name planted by another user is not used.
    planted = Path(f"/tmp/kippwerk-{pwd.getpwnam(run_as).pw_uid}")
    check(not planted.exists(), f"{planted} exists already")
    planted.mkdir()
    try:
        planted.chmod(0o777)
        kx.give_to(run_as, tree.root)
        kw.start(run_as=run_as, no_runtime_dir=True)
        check(not os.listdir(planted), "nothing was created in the planted directory")
    finally:
        shutil.rmtree(planted, ignore_errors=True)
    kw.exit_through_menu()


def test_next_start_while_the_last_one_ends_holds_the_hotkey(kw, desktop):
    """A restart (an update, a session's end and start): the next Kippwerk is
    started while the last one ends. The last one gives its hotkey back before
    it lets the lock go, and the next one takes the lock over once it is free:
    it runs on and holds the hotkey, so a press flips."""
    window = desktop.open_test_window("Fenster Neustart")
    last = kw.start()
    for n in range(4):
        last.terminate()
        following = kw.launch()
        check(wait_for(lambda: last.poll() is not None, 30), f"round {n}: the last one ends")
        check(wait_for(lambda: kw.last_tooltip() == "Kippwerk - Aktiv" and desktop.icon_shown(),
                       40), f"round {n}: the next one's icon and hotkey: {kw.last_tooltip()}")
        check(following.poll() is None, f"round {n}: the next one runs on")
        check(desktop.activate(window), "window not activated")
        above = desktop.is_above(window)
        desktop.press_hotkey()
        check(wait_for(lambda: desktop.is_above(window) != above, 10), f"round {n}: a press flips")
        last = following
    kw.proc = last
    kw.exit_through_menu()
