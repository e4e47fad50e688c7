"""End-to-end tests of the Linux program in a Plasma Wayland session.

A headless KWin (kwin_wayland --virtual with XWayland) on a private session
bus, waybar as the StatusNotifierItem host, real key presses through KWin's
fake-input protocol; checked by what KWin says of the windows' keep-above
state, the tray item on the bus and the sound samples written to files.
"""

import os
import re
import shutil
import socket
import subprocess
import time
import uuid
from pathlib import Path

import pytest

import kwin_screen

REPO = Path(__file__).resolve().parents[2]
BUILD = Path(os.environ.get("KIPPWERK_BUILD", REPO / "build" / "linux"))
KIPPWERK = BUILD / "kippwerk"
FAKEKEYS = BUILD / "tests" / "kwin" / "kippwerk_fakekeys"
TESTWINDOW = BUILD / "tests" / "kwin" / "kippwerk_testwindow"
KWIN = shutil.which("kwin_wayland")

# Linux input codes.
KEY_LEFTCTRL, KEY_LEFTALT, KEY_T, KEY_Y = 29, 56, 20, 21
CTRL_ALT_T = (KEY_LEFTCTRL, KEY_LEFTALT, KEY_T)

# Linux button codes.
BTN_LEFT, BTN_RIGHT = 0x110, 0x111
WIDTH, HEIGHT = 1024, 768
# The tray's colour in waybar, as our style sheet gives it.
TRAY_COLOUR = (41, 128, 185)

# The system's shortcut service, and an action of another program in it.
KGLOBALACCEL = ("org.kde.kglobalaccel", "/kglobalaccel")
OTHER_ACTION = "['otherprogram', 'Other action', 'Other Program', 'Other action']"
QT_CTRL_ALT_T = 0x0C000054

# The machine is shared and loaded: generous limits, always polled.
TIMEOUT = 40

pytestmark = [
    pytest.mark.skipif(KWIN is None, reason="kwin_wayland is not installed (package kwin-wayland)"),
    pytest.mark.skipif(
        not (KIPPWERK.exists() and FAKEKEYS.exists() and TESTWINDOW.exists()),
        reason="build the linux preset first (kippwerk, kippwerk_fakekeys, kippwerk_testwindow)",
    ),
]


def wait_for(what, check, timeout=TIMEOUT):
    end = time.monotonic() + timeout
    while True:
        value = check()
        if value:
            return value
        if time.monotonic() > end:
            raise AssertionError(f"timed out waiting for {what}")
        time.sleep(0.2)


class Session:
    """A headless Plasma Wayland session of its own, torn down at the end."""

    def __init__(self, root: Path, compose="Q"):
        """compose: KWin's renderer; screenshots need "O2" (software OpenGL)."""
        self.root = root
        self.compose = compose
        self.procs = []
        self.number = 300 + os.getpid() % 600
        home = root / "home"
        runtime = root / "runtime"
        for d in (home, runtime, home / ".config", home / ".local/share/applications"):
            d.mkdir(parents=True, exist_ok=True)
        runtime.chmod(0o700)
        # Every sound opens the sink anew: ALSA pipes its samples to a command
        # that leaves them, once complete, in a file of their own.
        self.sound_dir = root / "sounds"
        self.sound_dir.mkdir()
        sink = root / "sound-sink"
        sink.write_text(
            "#!/bin/sh\n"
            f'part=$(mktemp "{self.sound_dir}/.part-XXXXXX")\n'
            'cat > "$part"\n'
            f'mv "$part" "{self.sound_dir}/sound-$(date +%s%N).raw"\n'
        )
        sink.chmod(0o755)
        (home / ".asoundrc").write_text(
            'pcm.!default { type file slave.pcm "null" file "|%s" format "raw" }\n' % sink
        )
        # KWin grants fake input only to a program whose desktop file asks for it.
        (home / ".local/share/applications/kippwerk-fakekeys.desktop").write_text(
            "[Desktop Entry]\nType=Application\nName=fakekeys\n"
            f"Exec={FAKEKEYS}\nX-KDE-Wayland-Interfaces=org_kde_kwin_fake_input\n"
        )
        self.env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": str(home),
            "XDG_RUNTIME_DIR": str(runtime),
            "XDG_CONFIG_HOME": str(home / ".config"),
            "XDG_DATA_HOME": str(home / ".local/share"),
            "XDG_SESSION_TYPE": "wayland",
            "WAYLAND_DISPLAY": f"kippwerk-test-{self.number}",
            "DISPLAY": f":{self.number}",
            "QT_QPA_PLATFORM": "wayland",
            "LANG": "C.UTF-8",
            # No sound server here: straight to ALSA and its file sink.
            "CANBERRA_DRIVER": "alsa",
        }
        self.settings = home / ".config" / "Kippwerk.ini"
        self.kwin_log = root / "kwin.log"
        self.kippwerk = None

    def start(self, name, args, log, env=None, fds=()):
        proc = subprocess.Popen(
            args,
            env={**self.env, **(env or {})},
            stdout=open(log, "wb"),
            stderr=subprocess.STDOUT,
            pass_fds=fds,
        )
        self.procs.append(proc)
        return proc

    def up(self):
        bus = subprocess.Popen(
            ["dbus-daemon", "--session", "--nofork", "--print-address=1"],
            stdout=subprocess.PIPE,
            env=self.env,
        )
        self.procs.append(bus)
        self.env["DBUS_SESSION_BUS_ADDRESS"] = bus.stdout.readline().decode().strip()
        # The installed binary carries a file capability the sandbox refuses.
        kwin = self.root / "kwin_wayland"
        shutil.copyfile(KWIN, kwin)
        kwin.chmod(0o755)
        # The XWayland display on a number of our own, its sockets made here.
        x11dir = Path("/tmp/.X11-unix")
        x11dir.mkdir(mode=0o1777, exist_ok=True)
        path = x11dir / f"X{self.number}"
        path.unlink(missing_ok=True)
        unix = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        unix.bind(str(path))
        unix.listen()
        abstract = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        abstract.bind("\0" + str(path))
        abstract.listen()
        self.x11_socket = path
        fds = (unix.fileno(), abstract.fileno())
        self.start(
            "kwin",
            [str(kwin), "--virtual", "--xwayland", "--width", str(WIDTH), "--height", str(HEIGHT),
             "--socket", self.env["WAYLAND_DISPLAY"], "--xwayland-display", f":{self.number}",
             *[a for fd in fds for a in ("--xwayland-fd", str(fd))]],
            self.kwin_log,
            env={"KWIN_COMPOSE": self.compose, "QT_QPA_PLATFORM": "",
                 "QT_QUICK_BACKEND": "software", "KWIN_SCREENSHOT_NO_PERMISSION_CHECKS": "1",
                 "QT_LOGGING_RULES": "kwin_scripting.debug=true"},
            fds=fds,
        )
        unix.close()
        abstract.close()
        wait_for("KWin on the session bus", lambda: self.has_owner("org.kde.KWin"))
        waybar_config = self.root / "waybar.json"
        waybar_config.write_text('{"layer": "top", "modules-right": ["tray"]}\n')
        waybar_style = self.root / "waybar.css"
        waybar_style.write_text(
            "window#waybar { background-color: #15181d; }\n"
            "#tray { background-color: #%02x%02x%02x; padding: 0 10px; }\n" % TRAY_COLOUR
        )
        if shutil.which("waybar"):
            self.start("waybar", ["waybar", "-c", str(waybar_config), "-s", str(waybar_style)],
                       self.root / "waybar.log")

    def down(self):
        for proc in reversed(self.procs):
            if proc.poll() is None:
                proc.terminate()
                try:
                    proc.wait(15)
                except subprocess.TimeoutExpired:
                    proc.kill()
                    proc.wait()
        self.x11_socket.unlink(missing_ok=True)

    def gdbus(self, dest, path, method, *args):
        result = subprocess.run(
            ["gdbus", "call", "--session", "--dest", dest, "--object-path", path,
             "--method", method, "--", *args],
            env=self.env, capture_output=True, text=True, timeout=TIMEOUT,
        )
        if result.returncode != 0:
            self.last_error = result.stderr.strip()
            return None
        return result.stdout.strip()

    def has_owner(self, name):
        return self.gdbus("org.freedesktop.DBus", "/org/freedesktop/DBus",
                          "org.freedesktop.DBus.NameHasOwner", name) == "(true,)"

    def script_loaded(self, plugin="kippwerk"):
        return self.gdbus("org.kde.KWin", "/Scripting",
                          "org.kde.kwin.Scripting.isScriptLoaded", plugin) == "(true,)"

    def windows(self):
        """Caption -> (keepAbove, active), as KWin itself sees them."""
        token = uuid.uuid4().hex
        script = self.root / f"probe-{token}.js"
        script.write_text(
            "var a = workspace.activeClient;\n"
            "workspace.clientList().forEach(function (c) {\n"
            f'  print("probe-{token} " + (c.keepAbove ? 1 : 0) + (c === a ? 1 : 0) + " " + c.caption);\n'
            "});\n"
            f'print("probe-{token} end");\n'
        )
        plugin = f"probe-{token}"
        reply = self.gdbus("org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting.loadScript",
                           str(script), plugin)
        assert reply, "KWin did not load the probe script"
        script_id = reply.strip("(,)")
        self.gdbus("org.kde.KWin", f"/{script_id}", "org.kde.kwin.Script.run")
        marker = f"probe-{token} "

        def lines():
            text = self.kwin_log.read_text(errors="replace")
            found = [l[l.index(marker) + len(marker):].rstrip('"') for l in text.splitlines()
                     if marker in l]
            return found if "end" in found else None

        found = wait_for("the probe's report", lines)
        self.gdbus("org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting.unloadScript", plugin)
        return {l[3:]: (l[0] == "1", l[1] == "1") for l in found if l != "end"}

    def activate(self, caption):
        script = self.root / f"activate-{uuid.uuid4().hex}.js"
        script.write_text(
            "workspace.clientList().forEach(function (c) {\n"
            f'  if (c.caption === "{caption}") workspace.activeClient = c;\n'
            "});\n"
        )
        plugin = script.stem
        reply = self.gdbus("org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting.loadScript",
                           str(script), plugin)
        self.gdbus("org.kde.KWin", f"/{reply.strip('(,)')}", "org.kde.kwin.Script.run")
        wait_for(f"{caption} active", lambda: self.windows().get(caption, (0, 0))[1])
        self.gdbus("org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting.unloadScript", plugin)

    def pointer(self):
        """The fake pointer, which stays: KWin gives the seat a pointer only
        while it exists, and programs need a while to take it up."""
        if getattr(self, "pointer_proc", None) is None:
            self.pointer_proc = subprocess.Popen(
                [str(FAKEKEYS), "--serve"], env=self.env, stdin=subprocess.PIPE,
                stdout=subprocess.PIPE, text=True)
            self.procs.append(self.pointer_proc)
        return self.pointer_proc

    def click(self, x, y, button=BTN_LEFT):
        pointer = self.pointer()
        pointer.stdin.write(f"click {x:.0f} {y:.0f} {button}\n")
        pointer.stdin.flush()
        assert pointer.stdout.readline().strip() == "done"

    def screenshot(self, name):
        return kwin_screen.screenshot(self.env["DBUS_SESSION_BUS_ADDRESS"],
                                      self.root / f"{name}.png", WIDTH, HEIGHT)

    def press(self, keys=CTRL_ALT_T):
        result = subprocess.run([str(FAKEKEYS), *map(str, keys)], env=self.env,
                                capture_output=True, text=True, timeout=TIMEOUT)
        assert result.returncode == 0, result.stderr

    def sounds(self):
        """The samples of every sound played so far, oldest first."""
        return [f.read_bytes() for f in sorted(self.sound_dir.glob("sound-*.raw"))]

    def start_kippwerk(self, *args, env=None):
        self.starts = getattr(self, "starts", 0) + 1
        log = self.root / f"kippwerk-{self.starts}.log"
        self.kippwerk = self.start("kippwerk", [str(KIPPWERK), *args], log, env=env)
        return self.kippwerk

    def tray_items(self):
        """The bus name and object path of each item the tray host holds."""
        reply = self.gdbus("org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
                           "org.freedesktop.DBus.Properties.Get",
                           "org.kde.StatusNotifierWatcher", "RegisteredStatusNotifierItems")
        items = []
        for found in re.findall(r"'([^']*StatusNotifierItem[^']*)'", reply or ""):
            service, _, path = found.partition("/")
            items.append((service, "/" + (path or "StatusNotifierItem")))
        return items

    def tray_item(self):
        items = self.tray_items()
        return items[0] if items else None

    def tooltip(self, item=None):
        """The tooltip's text as the tray host reads it from the item."""
        service, path = item or wait_for("Kippwerk's item in the tray host", self.tray_item)
        reply = self.gdbus(service, path, "org.freedesktop.DBus.Properties.Get",
                           "org.kde.StatusNotifierItem", "ToolTip")
        # (<(icon name, icon pixmaps, title, text)>,): Qt puts its tooltip in the title.
        strings = re.findall(r"'((?:[^'\\]|\\.)*)'", reply or "")
        if len(strings) < 2:
            return None
        return "\n".join(s for s in strings[-2:] if s).replace("\\n", "\n")


def run_session(root, compose="Q"):
    s = Session(root, compose)
    try:
        s.up()
        yield s
    finally:
        s.down()


@pytest.fixture
def session(tmp_path):
    yield from run_session(tmp_path)


@pytest.fixture
def drawn_session(tmp_path):
    """A session whose screen can be shot."""
    yield from run_session(tmp_path, compose="O2")


def start_ready(session):
    # Qt looks for a tray host once, when the icon is made.
    icon = session.has_owner("org.kde.StatusNotifierWatcher")
    proc = session.start_kippwerk()
    wait_for("the Kippwerk script in KWin", session.script_loaded)
    wait_for("Kippwerk's service", lambda: session.has_owner("org.kippwerk.Kippwerk"))
    if icon:
        # Kippwerk answers on the bus once its start is through and the hotkey is
        # taken: by then a script left by an earlier Kippwerk has been replaced.
        # Only a running Kippwerk answers for its item.
        wait_for("Kippwerk's state in its tooltip",
                 lambda: any((session.tooltip(item) or "").startswith("Kippwerk - ")
                             for item in session.tray_items()))
    return proc


def open_targets(session):
    session.start("window", [str(TESTWINDOW), "native window"], session.root / "window.log")
    wait_for("the native window", lambda: "native window" in session.windows())
    if shutil.which("xterm"):
        session.start("xterm", ["xterm", "-T", "xwayland window"], session.root / "xterm.log",
                      env={"QT_QPA_PLATFORM": ""})
        wait_for("the XWayland window", lambda: "xwayland window" in session.windows())
        return ["native window", "xwayland window"]
    return ["native window"]


def above(session, caption):
    return session.windows()[caption][0]


def test_hotkey_flips_native_and_xwayland_windows_and_back(session):
    proc = start_ready(session)
    for caption in open_targets(session):
        session.activate(caption)
        session.press()
        wait_for(f"{caption} above", lambda: above(session, caption))
        session.press()
        wait_for(f"{caption} back", lambda: not above(session, caption))
    proc.terminate()
    assert proc.wait(TIMEOUT) == 0
    assert not session.script_loaded(), "the script stayed in KWin after the exit"


def test_sound_follows_each_real_change_once(session):
    start_ready(session)
    caption = open_targets(session)[0]
    session.activate(caption)
    states = (True, False, True, False)
    for count, expect_above in enumerate(states, start=1):
        session.press()
        wait_for("the flip", lambda: above(session, caption) == expect_above)
        wait_for("a sound after the change", lambda: len(session.sounds()) >= count)
    # A second sound for any press would have come by now.
    time.sleep(2)
    sounds = session.sounds()
    assert len(sounds) == len(states)
    assert sounds[0] and all(s == sounds[0] for s in sounds), "the flips sound differently"


def test_window_that_keeps_its_state_sounds_the_failure(session):
    # A window rule of KWin's own that forbids keep-above for one window.
    (session.root / "home/.config/kwinrulesrc").write_text(
        "[General]\ncount=1\nrules=1\n\n"
        "[1]\nDescription=never above\nabove=false\naboverule=2\n"
        "title=refusing window\ntitlematch=1\nwmclassmatch=0\n"
    )
    assert session.gdbus("org.kde.KWin", "/KWin", "org.kde.KWin.reconfigure") is not None
    start_ready(session)
    caption = open_targets(session)[0]
    session.activate(caption)
    session.press()
    wait_for("the flip", lambda: above(session, caption))
    wait_for("the sound of the flip", lambda: len(session.sounds()) == 1)
    session.start("refusing", [str(TESTWINDOW), "refusing window"], session.root / "refusing.log")
    wait_for("the refusing window", lambda: "refusing window" in session.windows())
    session.activate("refusing window")
    session.press()
    wait_for("a sound for the press", lambda: len(session.sounds()) == 2)
    time.sleep(2)
    assert not above(session, "refusing window")
    confirmation, failure = session.sounds()
    assert failure and failure != confirmation, "the failure sounded like a flip"


def test_press_without_a_window_is_silent(session):
    start_ready(session)
    session.press()
    time.sleep(3)
    assert session.sounds() == [], "a press with no window to flip sounded"
    # The keys are Kippwerk's: with a window the same press flips and sounds.
    caption = open_targets(session)[0]
    session.activate(caption)
    session.press()
    wait_for("the flip", lambda: above(session, caption))
    wait_for("the sound of the flip", lambda: len(session.sounds()) == 1)


def test_inactive_program_flips_nothing_and_is_silent(session):
    session.settings.write_text("[General]\nAktiv=0\n")
    start_ready(session)
    caption = open_targets(session)[0]
    session.activate(caption)
    session.press()
    # The press reaches Kippwerk, which says no: nothing happens within a
    # generous while, so a later flip could only be a fault.
    time.sleep(3)
    assert not above(session, caption)
    assert session.sounds() == []


def test_chosen_hotkey_replaces_the_default(session):
    session.settings.write_text("[General]\nHotKey=Ctrl+Alt+Y\n")
    start_ready(session)
    caption = open_targets(session)[0]
    session.activate(caption)
    session.press((KEY_LEFTCTRL, KEY_LEFTALT, KEY_Y))
    wait_for("flip by the chosen keys", lambda: above(session, caption))


def test_script_left_by_a_killed_kippwerk_does_nothing_and_is_replaced(session):
    proc = start_ready(session)
    caption = open_targets(session)[0]
    session.activate(caption)
    proc.kill()
    proc.wait()
    assert session.script_loaded(), "KWin dropped the script by itself"
    session.press()
    time.sleep(3)
    assert not above(session, caption), "a script without Kippwerk flipped the window"
    start_ready(session)
    session.press()
    wait_for("flip after the restart", lambda: above(session, caption))


def test_next_start_while_the_last_one_ends_holds_the_hotkey(session):
    """A restart: the next Kippwerk starts while the last one ends. The last one
    unloads its script and drops its shortcut before it lets the lock go, so
    it never takes away the next one's; a press then flips. A start that still
    found the last one running ends at once and is started again."""
    last = start_ready(session)
    caption = open_targets(session)[0]
    for n in range(3):
        last.terminate()
        following = session.start_kippwerk()
        assert last.wait(TIMEOUT) == 0
        # It either found the last one running and ends, or runs with its script
        # loaded and answers for its tray item.
        wait_for(f"round {n}: the next start settles",
                 lambda: following.poll() is not None or (
                     session.script_loaded() and
                     any((session.tooltip(item) or "").startswith("Kippwerk - ")
                         for item in session.tray_items())))
        if following.poll() is not None:
            assert following.returncode == 0, f"round {n}: a second instance ends with 0"
            following = start_ready(session)
        session.activate(caption)
        was = above(session, caption)
        session.press()
        wait_for(f"round {n}: a press flips", lambda: above(session, caption) != was)
        last = following
    last.terminate()
    assert last.wait(TIMEOUT) == 0


def test_one_shot_switch_flips_and_ends(session):
    caption = open_targets(session)[0]
    session.activate(caption)
    proc = session.start_kippwerk("/KippSetAndTerminate")
    assert proc.wait(TIMEOUT) == 0
    assert above(session, caption)
    assert not session.script_loaded("kippwerk-once")


def test_tray_item_reaches_the_host(session):
    if not shutil.which("waybar"):
        pytest.skip("waybar is not installed")
    # Qt looks for a tray host once, when the icon is made.
    wait_for("waybar's tray host", lambda: session.has_owner("org.kde.StatusNotifierWatcher"))
    start_ready(session)
    assert wait_for("Kippwerk's item in the tray host", session.tray_item)
    assert session.tooltip() == "Kippwerk - Aktiv"


def other_program_takes_ctrl_alt_t(session):
    """Whether another program got Ctrl+Alt+T from the system's shortcut service."""
    assert session.gdbus(*KGLOBALACCEL, "org.kde.KGlobalAccel.doRegister", OTHER_ACTION)
    # Flag 2: the keys asked for now, not any the service remembers for the action.
    given = session.gdbus(*KGLOBALACCEL, "org.kde.KGlobalAccel.setShortcut", OTHER_ACTION,
                          f"[{QT_CTRL_ALT_T}]", "uint32 2")
    return given == f"([{QT_CTRL_ALT_T}],)"


def test_keys_are_free_for_other_programs_once_kippwerk_ends(session):
    proc = start_ready(session)
    assert not other_program_takes_ctrl_alt_t(session), "Kippwerk did not hold its keys"
    assert session.gdbus(*KGLOBALACCEL, "org.kde.KGlobalAccel.unregister",
                         "otherprogram", "Other action") == "(true,)"
    proc.terminate()
    assert proc.wait(TIMEOUT) == 0
    assert other_program_takes_ctrl_alt_t(session), "the keys stayed held after the exit"


def test_keys_another_program_holds_are_told_and_taken_once_free(session):
    if not shutil.which("waybar"):
        pytest.skip("waybar is not installed")
    wait_for("waybar's tray host", lambda: session.has_owner("org.kde.StatusNotifierWatcher"))
    # Another program holds Ctrl+Alt+T in the system's shortcuts before Kippwerk starts.
    assert other_program_takes_ctrl_alt_t(session)
    session.start_kippwerk(env={"KIPPWERK_RETRY_MS": "3000"})
    caption = open_targets(session)[0]
    session.activate(caption)
    wait_for("the tooltip about the taken keys",
             lambda: session.tooltip() == "Kippwerk - Aktiv\nCtrl+Alt+T ist bereits belegt")
    session.press()
    time.sleep(3)
    assert not above(session, caption), "keys another program holds flipped the window"

    # The other program lets go: a later try takes the keys.
    assert session.gdbus(*KGLOBALACCEL, "org.kde.KGlobalAccel.unregister",
                         "otherprogram", "Other action") == "(true,)"
    wait_for("the plain tooltip", lambda: session.tooltip() == "Kippwerk - Aktiv")
    session.press()
    wait_for("flip by the freed keys", lambda: above(session, caption))


def tray_icon(shot):
    """The middle of the tray in waybar, once it is drawn; a tray without an icon fails."""
    box = kwin_screen.colour_box(shot, TRAY_COLOUR, 40)
    if box is None:
        return None
    left, top, right, bottom = box
    # Inside the tray's padding, against the padding itself.
    drawn = kwin_screen.mean_brightness(shot, left + 10, top, right - left - 19, bottom - top + 1)
    plain = kwin_screen.mean_brightness(shot, left, top, 4, bottom - top + 1)
    assert abs(drawn - plain) > 0.05, f"no icon in the tray on {shot}"
    return (left + right) / 2, (top + bottom) / 2


def menu_items(shot):
    """Label's first word -> its box, when the menu is on the screen."""
    items = {text: box for text, *box in kwin_screen.words(shot)}
    return items if "Aktiv" in items and "beenden" in items else None


def ticked(shot, label_box):
    """The brightness of the tick box left of a label: lower with a tick."""
    left, top, _, height = label_box
    return kwin_screen.mean_brightness(shot, left - 24, top - 3, 18, height + 6)


def middle(box):
    left, top, width, height = box
    return left + width / 2, top + height / 2


def test_tray_menu_clicked_in_waybar_switches_aktiv_off_and_ends_the_program(drawn_session):
    session = drawn_session
    if not shutil.which("waybar") or not shutil.which("tesseract"):
        pytest.skip("waybar or tesseract is not installed")
    # The pointer comes long before the first click: waybar takes it up.
    session.pointer()
    wait_for("waybar's tray host", lambda: session.has_owner("org.kde.StatusNotifierWatcher"))
    proc = start_ready(session)
    caption = open_targets(session)[0]
    session.activate(caption)
    shots = iter(range(1, 100))

    def open_menu():
        icon = wait_for("Kippwerk's icon in waybar",
                        lambda: tray_icon(session.screenshot(f"bar-{next(shots)}")))
        session.click(*icon, BTN_RIGHT)
        shot = session.root / "none"

        def menu():
            nonlocal shot
            shot = session.screenshot(f"menu-{next(shots)}")
            return menu_items(shot)

        items = wait_for("the menu on the screen", menu)
        return shot, items

    shot, items = open_menu()
    aktiv, sound = ticked(shot, items["Aktiv"]), ticked(shot, items["Sound"])
    assert abs(aktiv - sound) < 0.03, f"Aktiv and Sound not ticked alike on {shot}"
    session.click(*middle(items["Aktiv"]))
    session.press()
    time.sleep(3)
    assert not above(session, caption), "a press flipped while \"Aktiv\" was off"

    # The tick has gone from "Aktiv" only.
    shot, items = open_menu()
    assert ticked(shot, items["Aktiv"]) > aktiv + 0.05, f"Aktiv still ticked on {shot}"
    assert abs(ticked(shot, items["Sound"]) - sound) < 0.03, f"Sound changed on {shot}"
    session.click(*middle(items["beenden"]))
    assert proc.wait(TIMEOUT) == 0
    assert "Aktiv=0" in session.settings.read_text()
    assert not session.script_loaded(), "the script stayed in KWin after the exit"
