"""Settings that survive every ending, on the Linux program under Xvfb, openbox
and a tint2 tray: a menu change is in the settings file at once (a kill -9 or
the X server going away loses nothing, and the autostart entry chosen survives
the next start), and a kill in the middle of a save leaves the old file or the
new one, never a mix.

Standalone until the suites share one pytest harness: the desktop comes from
lib.sh's start_desktop, kept by a bash process that this module starts and
ends, and the menu is driven by lib.sh's steps.
    python3 -m pytest tests/x11/test_settings_saved.py
"""

import os
import random
import signal
import subprocess
import sys
import time
from pathlib import Path

import pytest

TESTS = Path(__file__).resolve().parent
REPO = TESTS.parent.parent
LIB = TESTS / "lib.sh"
FILES = [sys.executable, str(TESTS / "damaged_files.py")]
WORK = REPO / "build" / "x11-settings-saved"
MENU_AKTIV, MENU_SOUND, MENU_NO_AUTOSTART, MENU_AUTOSTART_USER = 1, 2, 3, 4


def poll(condition, timeout, step=0.1):
    """True once condition() holds; False when `timeout` seconds passed first."""
    end = time.monotonic() + timeout
    while True:
        if condition():
            return True
        if time.monotonic() > end:
            return False
        time.sleep(step)


class Desktop:
    """A virtual desktop from lib.sh, alive while its keeper runs."""

    def __init__(self, directory):
        self.directory = directory
        directory.mkdir(parents=True, exist_ok=True)
        os.chmod(directory, 0o755)
        script = (f'source "{LIB}"; trap end_all EXIT; trap "exit 0" TERM; ensure_built || exit 1; '
                  f'start_desktop "{directory}" || exit 1; '
                  f'echo "$DISPLAY $XVFB_PID" >"{directory}/desktop"; while :; do sleep 1; done')
        self.keeper = subprocess.Popen(["bash", "-c", script], start_new_session=True)
        marker = directory / "desktop"
        if not poll(lambda: marker.exists() or self.keeper.poll() is not None, 120):
            raise RuntimeError("the virtual desktop did not start")
        if self.keeper.poll() is not None:
            raise RuntimeError("the virtual desktop did not start")
        self.display, xvfb = marker.read_text().split()
        self.xvfb = int(xvfb)

    def step(self, *words, timeout=60):
        """One of lib.sh's steps on this desktop; True when it succeeded."""
        command = f'source "{LIB}"; ' + " ".join(words)
        env = dict(os.environ, DISPLAY=self.display)
        return subprocess.run(["bash", "-c", command], env=env, timeout=timeout).returncode == 0

    def close(self):
        if self.keeper.poll() is None:
            self.keeper.send_signal(signal.SIGTERM)
            try:
                self.keeper.wait(60)
            except subprocess.TimeoutExpired:
                os.killpg(self.keeper.pid, signal.SIGKILL)
                self.keeper.wait()


class User:
    """A user's directories (lib.sh's new_user_tree) and Kippwerk run in them."""

    def __init__(self, directory):
        self.directory = directory
        subprocess.run(["bash", "-c", f'source "{LIB}"; new_user_tree "{directory}"'], check=True)
        self.ini = directory / "config" / "Kippwerk.ini"
        self.entry = directory / "config" / "autostart" / "Kippwerk.desktop"
        self.process = None

    def env(self, desktop):
        words = subprocess.run(
            ["bash", "-c", f'source "{LIB}"; DISPLAY={desktop.display}; kippwerk_env "{self.directory}"'],
            check=True, capture_output=True, text=True).stdout.split()
        env = {}
        for word in words[1:]:  # after "env"
            if "=" in word:
                name, value = word.split("=", 1)
                env[name] = value
        result = {k: v for k, v in os.environ.items() if k not in ("SESSION_MANAGER",)}
        result.update(env)
        return result

    def start(self, desktop, ready=False):
        program = os.environ.get("KIPPWERK_BIN", str(REPO / "build" / "linux" / "kippwerk"))
        env = self.env(desktop)
        read_end = None
        pass_fds = ()
        if ready:
            read_end, write_end = os.pipe()
            env["KIPPWERK_READY_FD"] = str(write_end)
            pass_fds = (write_end,)
        with open(self.directory / "kippwerk.err", "ab") as err:
            self.process = subprocess.Popen([program], env=env, stderr=err,
                                            stdout=subprocess.DEVNULL, pass_fds=pass_fds)
        if ready:
            os.close(write_end)
            with os.fdopen(read_end) as report:
                assert report.readline().strip() == "ready", "no ready report"
        else:
            assert poll(lambda: desktop.step("icon_shown"), 60), "the tray icon did not appear"

    def stored(self):
        """Sound, Aktiv and Autostart as the file holds them."""
        try:
            lines = self.ini.read_text().splitlines()
        except OSError:
            return None
        values = dict(line.split("=", 1) for line in lines if "=" in line)
        return tuple(values.get(key) for key in ("Sound", "Aktiv", "Autostart"))

    def choose(self, desktop, item):
        assert desktop.step("choose_menu_item", str(item)), f"menu item {item} could not be chosen"

    def end(self, sig=signal.SIGTERM, timeout=60):
        if self.process and self.process.poll() is None:
            self.process.send_signal(sig)
        return self.process.wait(timeout)


@pytest.fixture(scope="module")
def desktop():
    shared = Desktop(WORK / "desktop")
    yield shared
    shared.close()


@pytest.fixture
def user(request):
    tree = User(WORK / request.node.name.replace("[", "-").replace("]", ""))
    yield tree
    if tree.process and tree.process.poll() is None:
        tree.process.kill()
        tree.process.wait()


def test_menu_change_then_kill_9_keeps_it_and_the_autostart_entry(desktop, user):
    user.start(desktop)
    assert user.stored() is None, "the start wrote the settings file"
    user.choose(desktop, MENU_SOUND)
    assert poll(lambda: user.stored() == ("0", "1", "0"), 30), f"the file holds {user.stored()}"
    user.choose(desktop, MENU_AUTOSTART_USER)
    assert poll(lambda: user.stored() == ("0", "1", "1"), 30), f"the file holds {user.stored()}"
    assert user.entry.exists()
    user.process.kill()
    user.process.wait(30)

    user.start(desktop)
    assert user.entry.exists(), "the next start deleted the autostart entry chosen before the kill"
    assert user.stored() == ("0", "1", "1")
    assert user.end() == 0
    assert user.stored() == ("0", "1", "1")


def test_x_server_ended_after_menu_change_keeps_it(desktop, user):
    own = Desktop(WORK / "ending-desktop")
    try:
        user.start(own)
        user.choose(own, MENU_AKTIV)
        user.choose(own, MENU_AUTOSTART_USER)
        assert poll(lambda: user.stored() == ("1", "0", "1"), 30), f"the file holds {user.stored()}"
        os.kill(own.xvfb, signal.SIGKILL)
        code = user.process.wait(60)
        assert code in (0, 1), f"exit code {code}"
    finally:
        own.close()
    assert user.stored() == ("1", "0", "1")

    user.start(desktop)
    assert user.entry.exists(), "the next start deleted the autostart entry"
    assert user.end() == 0
    assert user.stored() == ("1", "0", "1")


def state(path):
    run = subprocess.run(FILES + ["kill-states", str(path)], capture_output=True, text=True)
    return run.stdout.strip()


def test_kill_during_the_save_of_a_large_file_leaves_old_or_new(desktop, user):
    """SIGTERM starts the save of an 8 MB file, SIGKILL follows: at a random
    moment, or the moment the new file appears beside the old one."""
    subprocess.run(FILES + ["race-old", str(user.ini)], check=True)
    user.start(desktop, ready=True)
    started = time.monotonic()
    assert user.end() == 0
    window = time.monotonic() - started
    assert state(user.ini) == "new", "an undisturbed save does not write the new state"

    seen, inside = {}, 0
    rounds = int(os.environ.get("KILL_ITERATIONS", "12"))
    rng = random.Random(12)
    for round_ in range(rounds):
        subprocess.run(FILES + ["race-old", str(user.ini)], check=True)
        user.start(desktop, ready=True)
        if round_ % 2 == 0:
            user.process.send_signal(signal.SIGTERM)
            time.sleep(rng.uniform(0, window))
            user.process.kill()
        else:
            watcher = subprocess.Popen(
                FILES + ["kill-on-write", str(user.ini.parent), str(user.process.pid),
                         str(rng.randrange(2000))],
                stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
            assert watcher.stderr.readline().strip() == "watching"
            user.process.send_signal(signal.SIGTERM)
            watcher.wait(60)
        user.process.wait(60)
        found = state(user.ini)
        seen[found] = seen.get(found, 0) + 1
        left = list(user.ini.parent.glob(".Kippwerk.ini.tmp-*"))
        inside += bool(left)
        for path in left:
            path.unlink()
        assert found in ("old", "new"), f"round {round_}: the file is {found} (seen {seen})"
    print(f"a save takes {window * 1000:.0f} ms here; {rounds} kills: {seen}; "
          f"{inside} inside the writing of the new file")
