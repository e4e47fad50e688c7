"""The hotkey that the settings file chooses, on a virtual X desktop (Xvfb,
openbox, tint2): a typing key alone is refused and told, German names and
letters of a German layout are read, a taken hotkey is tried again (on
"Aktiv", by the retry timer, after a new keyboard mapping), and each X display
gets its own instance.

The desktop, the menu and the X helpers come from conftest; each run of the
program here gets its own user tree and environment, as the two-display case needs.
"""

import os
import re
import shutil
import signal
import subprocess
import time
from pathlib import Path

import pytest

import kippwerk_x11 as kx

KIPPWERK = kx.program_under_test()
MENU_AKTIV = 1
CTRL_ALT = 4 | 8  # X modifier masks: Control, Mod1

for tool in ("Xvfb", "openbox", "tint2", "xdotool", "xprop", "setxkbmap"):
    if shutil.which(tool) is None:
        pytest.skip(f"{tool} is not installed", allow_module_level=True)


def wait_for(condition, timeout=20.0):
    """Polls until the condition holds; its last value."""
    end = time.monotonic() + timeout
    while True:
        value = condition()
        if value or time.monotonic() > end:
            return value
        time.sleep(0.1)


class Desk:
    """The session's desktop (conftest) with the few steps these cases use."""

    def __init__(self, desktop, tools):
        self.desktop = desktop
        self.tools = tools
        self.display = desktop.display
        self.env = desktop.env

    def run(self, *command, check=True) -> str:
        out = self.desktop.run([str(c) for c in command], timeout=30)
        if check and out.returncode != 0:
            raise subprocess.CalledProcessError(out.returncode, command, out.stdout, out.stderr)
        return out.stdout

    def layout(self, name: str, variant: str = ""):
        self.run("setxkbmap", name, *(["-variant", variant] if variant else []))


class Holder:
    """Another X client that holds a key combination (xhelper hold)."""

    def __init__(self, desktop: Desk, mask: int, key: str):
        self.process = subprocess.Popen([desktop.tools["xhelper"], "hold", str(mask), key],
                                        env=desktop.env,
                                        stdout=subprocess.PIPE, text=True)
        line = self.process.stdout.readline()
        self.held = line.strip() == "ready"

    def release(self):
        if self.process.poll() is None:
            self.process.terminate()
        self.process.wait(10)


class TargetWindow:
    def __init__(self, desktop: Desk, title: str):
        self.desktop = desktop
        self.process = subprocess.Popen(["xmessage", "-name", "kippwerk-test", "-title", title,
                                         "-geometry", "300x120+150+150", title], env=desktop.env,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # A search fails now and then while another window goes away: search again.
        found = wait_for(lambda: desktop.run("xdotool", "search", "--limit", "1", "--name",
                                             f"^{title}$", check=False).split(), 20)
        assert found, f"the window {title!r} did not appear"
        self.id = found[0]

    def activate(self):
        self.desktop.run("xdotool", "windowactivate", "--sync", self.id, check=False)

    def above(self) -> bool:
        return "_NET_WM_STATE_ABOVE" in self.desktop.run("xprop", "-id", self.id,
                                                        "_NET_WM_STATE", check=False)

    def close(self):
        self.process.terminate()
        self.process.wait(10)


class Kippwerk:
    """One run of the program in a user tree of its own, as lib.sh's kippwerk_env sets it up."""

    def __init__(self, desktop: Desk, tree: Path, ini: str | None = None, env=None,
                 display: str | None = None, runtime: Path | None = None):
        self.desktop = desktop
        self.tree = tree
        for sub in ("home", "config", "xdg", "run"):
            (tree / sub).mkdir(parents=True, exist_ok=True)
        (tree / "run").chmod(0o700)
        (tree / "no-alsa.conf").write_text("")
        if ini is not None:
            (tree / "config/Kippwerk.ini").write_text(ini)
        self.err = tree / "kippwerk.err"
        environment = {k: v for k, v in os.environ.items() if k != "SESSION_MANAGER"}
        environment.update(
            XDG_RUNTIME_DIR=str(runtime or tree / "run"), DBUS_SESSION_BUS_ADDRESS=f"unix:path={tree}/no-bus",
            HOME=str(tree / "home"), XDG_CONFIG_HOME=str(tree / "config"),
            XDG_CONFIG_DIRS=str(tree / "xdg"), QT_QPA_PLATFORM="xcb",
            DISPLAY=display or desktop.display,
            QT_LOGGING_RULES="kippwerk.menu.info=true;kippwerk.tooltip.info=true",
            ALSA_CONFIG_PATH=str(tree / "no-alsa.conf"), **(env or {}))
        with open(self.err, "ab") as err:
            self.process = subprocess.Popen([KIPPWERK], env=environment, stdin=subprocess.DEVNULL,
                                            stdout=subprocess.DEVNULL, stderr=err)

    def tooltips(self) -> list[str]:
        prefix = "kippwerk.tooltip: tooltip: "
        if not self.err.exists():
            return []
        return [line[len(prefix):].replace("\\n", "\n")
                for line in self.err.read_text(errors="replace").splitlines()
                if line.startswith(prefix)]

    def tooltip(self) -> str:
        shown = self.tooltips()
        return shown[-1] if shown else ""

    def expect_tooltip(self, expected: str, timeout=20.0):
        assert wait_for(lambda: self.tooltip() == expected, timeout), \
            f"the tooltip is {self.tooltip()!r}, not {expected!r}"

    def choose(self, item: int):
        assert self.desktop.desktop.choose_menu_item(item), "the menu did not open or close"

    def end(self) -> int:
        """The close that the end of a session runs (SIGTERM); the exit code."""
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
        return self.process.wait(30)


@pytest.fixture
def desk(desktop, tools):
    d = Desk(desktop, tools)
    yield d
    d.layout("us")


@pytest.fixture
def window(desk, request):
    w = TargetWindow(desk, "Fenster " + re.sub(r"[^A-Za-z0-9]+", " ", request.node.name))
    yield w
    w.close()


@pytest.fixture
def started(desk):
    runs = []

    def start(tree, **kwargs):
        run = Kippwerk(desk, tree, **kwargs)
        runs.append(run)
        return run

    yield start
    for run in runs:
        run.end()


def flips(desk, window, keys):
    """Presses keys (xdotool names, or a keycode with Ctrl+Alt) with the window active."""
    window.activate()
    before = window.above()
    if isinstance(keys, int):
        desk.run(desk.tools["xhelper"], "ctrl-alt", str(keys))
    else:
        desk.run("xdotool", "key", keys)
    return wait_for(lambda: window.above() != before, 10)


# "A" alone would take the letter from every program: it is refused, the
# tooltip says so, Ctrl+Alt+T applies, and another client can take the plain A.
@pytest.mark.parametrize("value", ["A", "49", "Shift+Space"])
def test_typing_key_alone_is_refused_and_told(desk, window, started, tmp_path, value):
    kippwerk = started(tmp_path, ini=f"[General]\nHotKey={value}\n")
    kippwerk.expect_tooltip(
        f"Kippwerk - Aktiv\nHotKey \u201E{value}\u201C nicht lesbar, es gilt Ctrl+Alt+T")
    holder = Holder(desk, 0, {"A": "61", "49": "31", "Shift+Space": "20"}[value])
    try:
        assert holder.held, "Kippwerk took the plain key"
    finally:
        holder.release()
    assert flips(desk, window, "ctrl+alt+t"), "Ctrl+Alt+T does not flip"
    assert kippwerk.end() == 0


# German names, and the letter keys of a German layout.
@pytest.mark.parametrize("value, keys", [
    ("Strg+Alt+\u00C4", 48),                # the key that types Ä
    ("Ctrl+Alt+\u00E4", 48),
    ("Strg+Alt+\u00DF", 20),                # ß
    ("Ctrl+Alt+Entf", "ctrl+alt+Delete"),
    ("Strg+Umschalt+Bild auf", "ctrl+shift+Prior"),
    ("Strg+Alt+Pos1", "ctrl+alt+Home"),
])
def test_german_names_and_letters(desk, window, started, tmp_path, value, keys):
    desk.layout("de")
    try:
        kippwerk = started(tmp_path, ini=f"[General]\nHotKey={value}\n")
        kippwerk.expect_tooltip("Kippwerk - Aktiv")
        time.sleep(0.3)  # the tooltip is set after the grab: make sure no second line follows
        assert kippwerk.tooltip() == "Kippwerk - Aktiv"
        assert flips(desk, window, keys), f"{value} does not flip"
        assert kippwerk.end() == 0
    finally:
        desk.layout("us")


# Hotkey texts as the program renders them (code: English|localized), on a US
# and on a German layout, by the key-name helper that lib.sh builds.
@pytest.mark.parametrize("layout, expected", [
    ("us", ["modifiers Shift|Ctrl|Alt|Win", "C054 Ctrl+Alt+T|Ctrl+Alt+T",
            "402E Ctrl+Delete|Ctrl+Delete", "C0DE Ctrl+Alt+'|Ctrl+Alt+'",
            "C0BD Ctrl+Alt+-|Ctrl+Alt+-", "6021 Ctrl+Shift+Page Up|Ctrl+Shift+Page Up"]),
    ("de", ["modifiers Umschalt|Strg|Alt|Win", "C054 Ctrl+Alt+T|Strg+Alt+T",
            "402E Ctrl+Delete|Strg+Entf", "C0DE Ctrl+Alt+'|Strg+Alt+\u00C4",
            "C0BD Ctrl+Alt+-|Strg+Alt+\u00DF", "6021 Ctrl+Shift+Page Up|Strg+Umschalt+Bild auf"]),
])
def test_key_names_of_the_layout(desk, layout, expected):
    desk.layout(layout)
    try:
        names = desk.run(desk.tools["keynames"], "C054", "402E", "C0DE", "C0BD", "6021")
    finally:
        desk.layout("us")
    assert names.splitlines() == expected


# On a German layout the tooltip names the keys as a German Windows does.
def test_taken_hotkey_named_in_german(desk, started, tmp_path):
    desk.layout("de")
    holder = Holder(desk, CTRL_ALT, "74")  # t
    try:
        assert holder.held
        kippwerk = started(tmp_path, ini="[General]\nHotKey=Strg+Alt+Entf\n")
        kippwerk.expect_tooltip("Kippwerk - Aktiv")
        kippwerk.end()
        kippwerk = started(tmp_path / "taken")
        kippwerk.expect_tooltip("Kippwerk - Aktiv\nStrg+Alt+T ist bereits belegt")
    finally:
        holder.release()
        desk.layout("us")


# The other client ends its hold: switching "Aktiv" off and on takes the hotkey.
def test_taken_hotkey_retried_when_aktiv_is_switched_on(desk, window, started, tmp_path):
    holder = Holder(desk, CTRL_ALT, "74")
    assert holder.held
    try:
        kippwerk = started(tmp_path)
        assert wait_for(desk.desktop.icon_shown, 20), "no tray icon"
        kippwerk.expect_tooltip("Kippwerk - Aktiv\nCtrl+Alt+T ist bereits belegt")
    finally:
        holder.release()
    kippwerk.choose(MENU_AKTIV)
    kippwerk.expect_tooltip("Kippwerk - Inaktiv\nCtrl+Alt+T ist bereits belegt")
    kippwerk.choose(MENU_AKTIV)
    kippwerk.expect_tooltip("Kippwerk - Aktiv")
    assert not Holder(desk, CTRL_ALT, "74").held, "Kippwerk does not hold Ctrl+Alt+T"
    assert flips(desk, window, "ctrl+alt+t")
    assert kippwerk.end() == 0


# Nobody touches the menu: the retry timer takes the hotkey once it is free.
def test_taken_hotkey_retried_by_the_timer(desk, window, started, tmp_path):
    holder = Holder(desk, CTRL_ALT, "74")
    assert holder.held
    try:
        kippwerk = started(tmp_path, env={"KIPPWERK_RETRY_MS": "500"})
        kippwerk.expect_tooltip("Kippwerk - Aktiv\nCtrl+Alt+T ist bereits belegt")
        time.sleep(1.5)  # ticks while it is still taken change nothing
        assert kippwerk.tooltips()[-1] == "Kippwerk - Aktiv\nCtrl+Alt+T ist bereits belegt"
    finally:
        holder.release()
    kippwerk.expect_tooltip("Kippwerk - Aktiv")
    assert flips(desk, window, "ctrl+alt+t")
    assert kippwerk.end() == 0


# A new keyboard mapping puts T on a key that another client holds with
# Ctrl+Alt: the tooltip says so, and the timer takes it once it is free.
def test_new_mapping_with_a_taken_key_is_told(desk, window, started, tmp_path):
    kippwerk = started(tmp_path, env={"KIPPWERK_RETRY_MS": "500"})
    kippwerk.expect_tooltip("Kippwerk - Aktiv")
    holder = Holder(desk, CTRL_ALT, "kc45")  # where Dvorak has its T
    assert holder.held
    try:
        desk.layout("us", "dvorak")
        kippwerk.expect_tooltip("Kippwerk - Aktiv\nCtrl+Alt+T ist bereits belegt")
    finally:
        holder.release()
    try:
        kippwerk.expect_tooltip("Kippwerk - Aktiv")
        assert flips(desk, window, "ctrl+alt+t"), "Ctrl+Alt+T on Dvorak does not flip"
    finally:
        desk.layout("us")
    assert kippwerk.end() == 0


# The same user on a second X display gets a Kippwerk there; a second start on
# the same display ends at once; the lock names the display.
def test_one_instance_per_display(desk, started, tmp_path):
    (tmp_path / "run").mkdir(mode=0o700)
    xvfb, second = kx.start_xvfb(kx.Processes(), tmp_path / "xvfb2.log", "800x600x24")
    try:
        env2 = dict(os.environ, DISPLAY=second)
        assert wait_for(lambda: subprocess.run(["xdpyinfo"], env=env2, capture_output=True)
                        .returncode == 0, 20), "the second display did not start"
        run = tmp_path / "run"
        first = started(tmp_path / "first", runtime=run)
        first.expect_tooltip("Kippwerk - Aktiv")
        other = started(tmp_path / "other", display=second, runtime=run)
        other.expect_tooltip("Kippwerk - Aktiv")  # its own hotkey, not "bereits belegt"
        assert first.process.poll() is None, "the first display's Kippwerk ended"
        locks = sorted(p.name for p in run.iterdir())
        assert locks == sorted([f"KippwerkMutex-{desk.display[1:]}",
                                f"KippwerkMutex-{second[1:]}"])
        again = started(tmp_path / "again", display=second, runtime=run)
        assert again.process.wait(20) == 0, "a second start on the same display did not end"
        assert other.process.poll() is None
        assert other.end() == 0
    finally:
        xvfb.terminate()
        xvfb.wait(10)


# The lock goes only after the hotkey: a start right after the end finds it free.
def test_start_right_after_an_end_gets_the_hotkey(desk, started, tmp_path):
    first = started(tmp_path)
    first.expect_tooltip("Kippwerk - Aktiv")
    assert first.end() == 0
    second = started(tmp_path)
    second.expect_tooltip("Kippwerk - Aktiv")
    time.sleep(0.5)
    assert second.tooltip() == "Kippwerk - Aktiv", "the next start found the hotkey still taken"
    assert second.process.poll() is None
