"""Kippwerk on a virtual X desktop acts only on the user's window and tells
what fails: the desktop and a panel are left alone, the sound tells whether
the window manager really changed the window, a refused autostart change keeps
the mark on the mode in force and says why, an everybody's autostart entry is
hidden for the user, a session save keeps the program running, and the
terminal gets answers (--help, --version, no display).

These cases bring their own desktop (Xvfb, openbox or xhelper's bare window
manager, tint2 as the tray host), since some need a window manager other than
the suites' shared openbox; the X helper comes from the suites' fixtures.

    tests/x11/run-e2e.sh test_user_window_and_failures.py
"""

import os
import pwd
import re
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

import pytest

REPO = Path(__file__).resolve().parents[2]
KIPPWERK = Path(os.environ.get("KIPPWERK_BIN", REPO / "build/linux/kippwerk"))
TIMEOUT = 30  # seconds; the machine may be loaded

MENU_SOUND, MENU_NONE, MENU_USER, MENU_ALL, MENU_EXIT = 2, 3, 4, 5, 6
CAPTION_NONE = "Kein Autostart"
CAPTION_USER = "Autostart für aktuellen Benutzer"
CAPTION_ALL = "Autostart für alle Benutzer"


def poll(condition, timeout=TIMEOUT, what="condition"):
    """The condition's first true value; fails after `timeout` seconds."""
    end = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > end:
            pytest.fail(f"timed out waiting for {what}")
        time.sleep(0.1)


def run(*args, env=None, check=True):
    return subprocess.run(args, env=env, check=check, capture_output=True, text=True)


class Processes:
    """Everything a test starts, ended by its id in reverse order."""

    def __init__(self):
        self.started = []

    def start(self, *args, **kwargs):
        process = subprocess.Popen(args, **kwargs)
        self.started.append(process)
        return process

    def end_all(self):
        for process in reversed(self.started):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(10)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        self.started.clear()


@pytest.fixture(scope="session")
def xhelper(tools):
    """The suites' X helper, built by their `tools` fixture."""
    return tools["xhelper"]


def free_display():
    for n in range(150, 200):
        if not Path(f"/tmp/.X{n}-lock").exists() and not Path(f"/tmp/.X11-unix/X{n}").exists():
            return f":{n}"
    pytest.fail("no free X display number")


class Desktop:
    """A virtual X display with a window manager and, where asked, a tray host."""

    def __init__(self, processes, xhelper, case_root, wm, tray):
        self.p = processes
        self.xhelper = str(xhelper)
        self.display = free_display()
        self.env = dict(os.environ, DISPLAY=self.display)
        log = open(case_root / "desktop.log", "w")
        self.p.start("Xvfb", self.display, "-screen", "0", "1024x768x24", "-ac", "-noreset",
                     "-nolisten", "tcp", stdout=log, stderr=log)
        poll(lambda: run("xdpyinfo", env=self.env, check=False).returncode == 0,
             what="Xvfb")
        if wm == "openbox":
            self.p.start("openbox", "--sm-disable", env=self.env, stdout=log, stderr=log)
        else:  # "plain" or "plain-above": xhelper's window manager that answers nothing
            wm_args = ["above"] if wm == "plain-above" else []
            self.ready(self.start_helper("plain-wm", *wm_args), "plain-wm")
        poll(lambda: "window id" in run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK",
                                        env=self.env, check=False).stdout,
             what="the window manager")
        if tray:
            rc = case_root / "tint2rc"
            rc.write_text("panel_items = S\npanel_size = 100% 32\n"
                          "panel_position = bottom center horizontal\nsystray_icon_size = 24\n")
            self.p.start("tint2", "-c", str(rc), env=self.env, stdout=log, stderr=log)
            poll(lambda: run(self.xhelper, "tray", env=self.env, check=False).returncode == 0,
                 what="the tray host")

    def start_helper(self, *args):
        return self.p.start(self.xhelper, *args, env=self.env, stdout=subprocess.PIPE,
                            text=True)

    @staticmethod
    def ready(process, what):
        lines = []
        while True:
            line = process.stdout.readline()
            assert line, f"{what} ended before it was ready"
            if line.strip() == "ready":
                return lines
            lines.append(line.strip())

    def x(self, *args, check=True):
        return run(*args, env=self.env, check=check)

    def active_window(self):
        out = self.x("xprop", "-root", "_NET_ACTIVE_WINDOW", check=False).stdout
        match = re.search(r"window id # (0x[0-9a-f]+)", out)
        return int(match.group(1), 16) if match else 0

    def activate(self, window):
        """Gives the window the foreground as a person would; where the window
        manager will not (a panel), says so in the root property as a window
        manager that did would."""
        self.x("xdotool", "windowactivate", str(window), check=False)
        end = time.monotonic() + 5
        while time.monotonic() < end:
            if self.active_window() == window:
                return "window manager"
            time.sleep(0.1)
        self.x(self.xhelper, "set-active", str(window))
        poll(lambda: self.active_window() == window, what="the window to be active")
        return "root property"

    def is_above(self, window):
        return "_NET_WM_STATE_ABOVE" in self.x("xprop", "-id", str(window), "_NET_WM_STATE",
                                               check=False).stdout

    def test_window(self, title):
        self.p.start("xmessage", "-name", "kippwerk-test", "-title", title, "-geometry",
                     "300x120+150+150", title, env=self.env, stdout=subprocess.DEVNULL,
                     stderr=subprocess.DEVNULL)
        out = poll(lambda: self.x("xdotool", "search", "--limit", "1", "--name", f"^{title}$",
                                  check=False).stdout.strip(), what=f"window {title}")
        return int(out.split()[0])

    def press_hotkey(self):
        self.x("xdotool", "key", "ctrl+alt+t")


class Bells:
    """Every bell the X server rings, with its volume (xhelper bell-volumes)."""

    # The failure rings at full volume; the confirmation at the server's usual one.
    FAILURE = 100

    def __init__(self, desktop):
        self.process = desktop.start_helper("bell-volumes")
        Desktop.ready(self.process, "the bell watcher")
        self.heard = []
        os.set_blocking(self.process.stdout.fileno(), False)

    def volumes(self):
        while True:
            line = self.process.stdout.readline()
            if not line:
                return self.heard
            if line.startswith("bell "):
                self.heard.append(int(line.split()[1]))


class Kippwerk:
    """The program in a fresh user tree; run as `user` when given (root may write anywhere)."""

    def __init__(self, processes, desktop, tree, user=None):
        self.p = processes
        self.desktop = desktop
        self.tree = tree
        self.user = user
        for sub in ("home", "config", "xdg", "run"):
            (tree / sub).mkdir(parents=True, exist_ok=True)
        (tree / "run").chmod(0o700)
        (tree / "no-alsa.conf").write_text("")
        self.err = tree / "kippwerk.err"
        self.process = None
        self.owned = False

    def env(self):
        env = {k: v for k, v in os.environ.items() if k != "SESSION_MANAGER"}
        env.update(HOME=str(self.tree / "home"), XDG_CONFIG_HOME=str(self.tree / "config"),
                   XDG_CONFIG_DIRS=str(self.tree / "xdg"), XDG_RUNTIME_DIR=str(self.tree / "run"),
                   DBUS_SESSION_BUS_ADDRESS=f"unix:path={self.tree}/no-bus",
                   QT_QPA_PLATFORM="xcb", DISPLAY=self.desktop.display,
                   QT_LOGGING_RULES="kippwerk.menu.info=true;kippwerk.tooltip.info=true",
                   ALSA_CONFIG_PATH=str(self.tree / "no-alsa.conf"))
        return env

    def own_tree(self):
        """Gives the user the tree, once: a test may take parts back afterwards."""
        self.owned = True
        if self.user:
            for sub in ("home", "config", "run"):
                shutil.chown(self.tree / sub, self.user)
                for path in (self.tree / sub).rglob("*"):
                    shutil.chown(path, self.user)

    def start(self, *args, extra_env=None):
        if not self.owned:
            self.own_tree()
        env = self.env()
        env.update(extra_env or {})
        prefix = ["runuser", "-u", self.user, "--"] if self.user else []
        with open(self.err, "ab") as err:
            self.process = self.p.start(*prefix, str(KIPPWERK), *args, env=env,
                                        stdout=subprocess.DEVNULL, stderr=err)
        return self.process

    def stderr(self):
        return self.err.read_text(errors="replace") if self.err.exists() else ""

    def messages(self):
        return re.findall(r"^kippwerk\.message: (.*)$", self.stderr(), re.M)

    def grabbed(self):
        """The hotkey is taken once the program holds the grab (the tooltip is set after it)."""
        return "kippwerk.tooltip: tooltip: Kippwerk - Aktiv" in self.stderr()

    def wait_running(self):
        poll(self.grabbed, what="Kippwerk to start")

    # The tray icon embedded in the panel, and its menu, as xwininfo finds them.
    def _windows(self, nested):
        tree = self.desktop.x("xwininfo", "-root", "-tree", check=False).stdout
        for line in tree.splitlines():
            if '("kippwerk" "kippwerk")' not in line:
                continue
            indent = len(line) - len(line.lstrip(" "))
            if (indent > 5) == nested:
                yield line.split()[0]

    def _geometry(self, window):
        info = self.desktop.x("xwininfo", "-id", window, check=False).stdout
        if "IsViewable" not in info:
            return None
        get = lambda label: int(re.search(label + r":\s+(-?\d+)", info).group(1))
        return (get("Absolute upper-left X"), get("Absolute upper-left Y"), get("Width"),
                get("Height"))

    def icon(self):
        for window in self._windows(nested=True):
            g = self._geometry(window)
            if g and g[2] <= 64 and g[3] <= 64:
                return g
        return None

    def menu_open(self):
        """The menu's own window is shown; a tray message (a tooltip window) is not the menu."""
        listed = self.desktop.x(self.desktop.xhelper, "windows", "class", "kippwerk",
                                check=False).stdout
        for line in listed.splitlines():
            f = dict(field.split("=", 1) for field in line.split())
            if (f["viewable"] == "1" and f["depth"] == "1" and int(f["width"]) > 64
                    and f["type"] != "_NET_WM_WINDOW_TYPE_TOOLTIP"):
                return True
        return False

    def open_menu(self):
        for _ in range(3):
            x, y, w, h = poll(self.icon, what="the tray icon")
            self.desktop.x("xdotool", "mousemove", str(x + w // 2), str(y + h // 2), "click",
                           "3")
            end = time.monotonic() + 5
            while time.monotonic() < end:
                if self.menu_open():
                    return
                time.sleep(0.1)
        pytest.fail("the tray menu did not open")

    def choose(self, item):
        self.open_menu()
        self.desktop.x("xdotool", "key", "--delay", "40", *(["Down"] * item), "Return")
        poll(lambda: not self.menu_open(), what="the menu to close")

    def marked_mode(self):
        """The autostart item with the radio mark, as the menu shows it when opened."""
        before = self.stderr().count("kippwerk.menu: menu: ---")
        self.open_menu()
        poll(lambda: self.stderr().count("kippwerk.menu: menu: ---") >= before + 2,
             what="the menu log")
        self.desktop.x("xdotool", "key", "Escape")
        poll(lambda: not self.menu_open(), what="the menu to close")
        marked = re.findall(r"kippwerk\.menu: menu: \(\*\) (.*)$", self.stderr(), re.M)
        return marked[-1]

    def exit(self):
        self.choose(MENU_EXIT)
        assert self.process.wait(TIMEOUT) == 0


@pytest.fixture
def processes():
    started = Processes()
    yield started
    started.end_all()


@pytest.fixture
def case_root():
    # Open to the test user that stands in for one without root's rights.
    path = Path(tempfile.mkdtemp(prefix="kippwerk-h-"))
    path.chmod(0o755)
    yield path
    shutil.rmtree(path, ignore_errors=True)


@pytest.fixture
def test_user():
    """A user without root's rights, so that folder rights count (the suite may run as root)."""
    if os.getuid() != 0:
        return None
    try:
        pwd.getpwnam("nobody")
    except KeyError:
        run("useradd", "--system", "--no-create-home", "nobody")
    return "nobody"


def make_desktop(processes, xhelper, case_root, wm="openbox", tray=True):
    return Desktop(processes, xhelper, case_root, wm, tray)


# --- acting only on the user's window ------------------------------------------------


@pytest.mark.parametrize("window_type", ["DESKTOP", "DOCK"])
def test_desktop_and_panel_are_left_alone(processes, xhelper, case_root, window_type):
    desktop = make_desktop(processes, xhelper, case_root)
    bells = Bells(desktop)
    kippwerk = Kippwerk(processes, desktop, case_root / "user")
    kippwerk.start()
    kippwerk.wait_running()

    helper = desktop.start_helper("typed-window", window_type, f"a {window_type} window")
    typed = int(Desktop.ready(helper, "the typed window")[0])
    how = desktop.activate(typed)
    desktop.press_hotkey()

    # A person's window afterwards: its flip shows that the key was heard.
    window = desktop.test_window("user window")
    desktop.activate(window)
    desktop.press_hotkey()
    poll(lambda: desktop.is_above(window), what="the user's window to be on top")
    poll(lambda: bells.volumes(), what="the confirmation")
    assert not desktop.is_above(typed), f"the {window_type} window (active by {how}) was flipped"
    assert len(bells.volumes()) == 1 and bells.volumes()[0] != Bells.FAILURE


# --- the sound confirms only a real change -------------------------------------------


@pytest.mark.parametrize("wm", ["plain", "plain-above"],
                         ids=["above-not-supported", "state-not-changed"])
def test_failure_sound_when_the_window_manager_does_not_change_the_window(
        processes, xhelper, case_root, wm):
    desktop = make_desktop(processes, xhelper, case_root, wm=wm, tray=False)
    bells = Bells(desktop)
    kippwerk = Kippwerk(processes, desktop, case_root / "user")
    kippwerk.start()
    kippwerk.wait_running()
    window = desktop.test_window("user window")
    desktop.activate(window)

    desktop.press_hotkey()
    assert poll(lambda: bells.volumes(), what="a sound") == [Bells.FAILURE]
    assert not desktop.is_above(window)
    assert kippwerk.process.poll() is None


# --- a refused change is told; the menu shows what is in force -----------------------


def test_refused_all_users_autostart_keeps_the_mark_and_says_why(
        processes, xhelper, case_root, test_user):
    if not test_user:
        pytest.skip("needs root to run the program as a user without rights")
    desktop = make_desktop(processes, xhelper, case_root)
    kippwerk = Kippwerk(processes, desktop, case_root / "user", user=test_user)
    system_dir = case_root / "user/xdg/autostart"
    system_dir.mkdir(parents=True)
    system_dir.chmod(0o755)  # root's: the user may not write there
    kippwerk.start()
    kippwerk.wait_running()

    kippwerk.choose(MENU_ALL)
    assert kippwerk.marked_mode() == CAPTION_NONE
    assert kippwerk.messages() == [
        f"Kippwerk: „{CAPTION_ALL}“ war nicht möglich: keine Schreibrechte für {system_dir}. "
        f"Es bleibt bei „{CAPTION_NONE}“."]
    assert not list(system_dir.iterdir())
    kippwerk.exit()
    assert "Autostart=0" in (case_root / "user/config/Kippwerk.ini").read_text()


def test_everybodys_entry_is_hidden_for_the_user_who_may_not_delete_it(
        processes, xhelper, case_root, test_user):
    if not test_user:
        pytest.skip("needs root to run the program as a user without rights")
    desktop = make_desktop(processes, xhelper, case_root)
    kippwerk = Kippwerk(processes, desktop, case_root / "user", user=test_user)
    system_dir = case_root / "user/xdg/autostart"
    system_dir.mkdir(parents=True)
    system_entry = system_dir / "Kippwerk.desktop"
    system_entry.write_text("[Desktop Entry]\nType=Application\nName=Kippwerk\n"
                            "Exec=/usr/bin/kippwerk\n")
    user_entry = case_root / "user/config/autostart/Kippwerk.desktop"
    kippwerk.start()  # a first start changes no entry: it marks the one in force
    kippwerk.wait_running()
    assert kippwerk.marked_mode() == CAPTION_ALL
    assert not user_entry.exists()

    kippwerk.choose(MENU_NONE)
    hidden = poll(lambda: user_entry.exists() and user_entry.read_text(),
                  what="the hiding entry")
    assert "Hidden=true" in hidden.splitlines()

    kippwerk.choose(MENU_USER)
    poll(lambda: "Exec=" in user_entry.read_text(), what="the user's entry")
    assert "Hidden=true" not in user_entry.read_text()

    kippwerk.choose(MENU_NONE)
    poll(lambda: "Hidden=true" in user_entry.read_text().splitlines(), what="hiding again")

    # Given the right, everybody's entry is Kippwerk's again and the hiding entry goes.
    shutil.chown(system_dir, test_user)
    shutil.chown(system_entry, test_user)
    kippwerk.choose(MENU_ALL)
    poll(lambda: not user_entry.exists(), what="the hiding entry to go")
    assert f'Exec="{KIPPWERK}"' in system_entry.read_text()
    assert kippwerk.marked_mode() == CAPTION_ALL
    assert kippwerk.messages() == []
    kippwerk.exit()


def test_unwritable_settings_file_is_told(processes, xhelper, case_root, test_user):
    if not test_user:
        pytest.skip("needs root to run the program as a user without rights")
    desktop = make_desktop(processes, xhelper, case_root)
    kippwerk = Kippwerk(processes, desktop, case_root / "user", user=test_user)
    kippwerk.own_tree()
    config = case_root / "user/config"
    ini = config / "Kippwerk.ini"
    ini.write_text("[General]\nSound=1\nAktiv=1\nAutostart=0\n")
    shutil.chown(config, "root")
    shutil.chown(ini, "root")  # readable, not writable, in a folder the user may not write
    kippwerk.start()
    kippwerk.wait_running()
    kippwerk.choose(MENU_SOUND)
    kippwerk.exit()
    assert kippwerk.messages() == [
        f"Kippwerk: Die Einstellungen konnten nicht gespeichert werden: {ini} ist "
        "schreibgeschützt."]
    assert ini.read_text() == "[General]\nSound=1\nAktiv=1\nAutostart=0\n"


# --- the session manager -----------------------------------------------------------


def test_session_save_keeps_running_and_the_end_of_the_session_ends(
        processes, xhelper, case_root):
    desktop = make_desktop(processes, xhelper, case_root)
    manager = processes.start(sys.executable, str(REPO / "tests/x11/xsmp_manager.py"),
                              stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True,
                              env=desktop.env)
    address = manager.stdout.readline().strip()
    assert address.startswith("SESSION_MANAGER="), address

    def heard(word):
        while True:
            line = manager.stdout.readline()
            assert line, f"the session manager ended before {word!r}"
            if line.strip() == word:
                return

    def tell(command):
        manager.stdin.write(command + "\n")
        manager.stdin.flush()

    kippwerk = Kippwerk(processes, desktop, case_root / "user")
    kippwerk.start(extra_env={"SESSION_MANAGER": address.split("=", 1)[1]})
    kippwerk.wait_running()
    heard("registered")
    heard("first-save-done")
    ini = case_root / "user/config/Kippwerk.ini"
    kippwerk.choose(MENU_SOUND)  # Sound off, not yet saved

    tell("save")
    heard("saved")
    assert "Sound=0" in ini.read_text().splitlines()
    # Still at work: the icon is there and the key flips.
    window = desktop.test_window("user window")
    desktop.activate(window)
    desktop.press_hotkey()
    poll(lambda: desktop.is_above(window), what="a flip after the session save")
    assert kippwerk.process.poll() is None

    tell("end")
    heard("died")
    assert kippwerk.process.wait(TIMEOUT) == 0


# --- the terminal gets answers -------------------------------------------------------


@pytest.mark.parametrize("argument", ["--help", "-h"])
def test_help(argument, case_root):
    result = run(str(KIPPWERK), argument,
                 env=dict(os.environ, XDG_CONFIG_HOME=str(case_root)), check=False)
    assert result.returncode == 0
    assert "/KippSet" in result.stdout and "/KippSetAndTerminate" in result.stdout
    assert str(case_root / "Kippwerk.ini") in result.stdout
    assert "HotKey=" in result.stdout
    assert result.stderr == ""


def test_version():
    result = run(str(KIPPWERK), "--version", check=False)
    assert result.returncode == 0
    assert re.fullmatch(r"kippwerk \d+\.\d+\.\d+\n", result.stdout)


@pytest.mark.parametrize("display", [None, ":199"], ids=["unset", "cannot-open"])
def test_no_display_is_one_line_and_exit_code_1(display):
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    if display:
        env["DISPLAY"] = display
    result = run(str(KIPPWERK), env=env, check=False)
    assert result.returncode == 1  # never an abort (134)
    lines = result.stderr.splitlines()
    assert len(lines) == 1, result.stderr
    assert (display or "DISPLAY") in lines[0]
