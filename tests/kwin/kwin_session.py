"""A headless Plasma Wayland session of its own for one case: a private session
bus, kwin_wayland --virtual (or, where the case looks at the screen, as a
window on an Xvfb of its own) with XWayland on a display KWin picks, waybar
as the StatusNotifierItem host; and what a person does there (key presses
and clicks through KWin's fake-input protocol) and sees (the screen, KWin's
own word on the windows' keep-above state, the tray item on the bus, the
sounds played, each written to a file of its own)."""

from __future__ import annotations

import json
import os
import re
import shutil
import socket
import subprocess
import sys
import uuid
from pathlib import Path

from gi.repository import Gio, GLib

import xwayland_display
from processes import end_newest_first
from waiting import TIMEOUT, wait_for
from xvfb_screen import XvfbScreen

REPO = Path(__file__).resolve().parents[2]
KWIN = shutil.which("kwin_wayland")

# Linux input codes.
KEY_LEFTCTRL, KEY_LEFTALT, KEY_T, KEY_Y = 29, 56, 20, 21
CTRL_ALT_T = (KEY_LEFTCTRL, KEY_LEFTALT, KEY_T)
CTRL_ALT_Y = (KEY_LEFTCTRL, KEY_LEFTALT, KEY_Y)

# Linux button codes.
BTN_LEFT, BTN_RIGHT = 0x110, 0x111
WIDTH, HEIGHT = 1024, 768
# The tray's colour in waybar, as our style sheet gives it.
TRAY_COLOUR = (41, 128, 185)

# The system's shortcut service, and an action of another program in it.
KGLOBALACCEL = ("org.kde.kglobalaccel", "/kglobalaccel")
OTHER_ACTION = "['otherprogram', 'Other action', 'Other Program', 'Other action']"
QT_CTRL_ALT_T = 0x0C000054
# A test window under XWayland. Qt 6.8's XInput 2 code crashes on the device
# change XWayland reports when KWin's fake keyboard presses a key; the window
# needs no XInput 2, so it goes without.
XWAYLAND_WINDOW = {"QT_QPA_PLATFORM": "xcb", "QT_XCB_NO_XI2": "1"}


# The window list and the active window in the spelling of either Plasma.
WINDOWS_JS = (
    "function windowList() {\n"
    "  return workspace.windowList ? workspace.windowList() : workspace.clientList();\n}\n"
    "function activeWindow() {\n"
    "  return 'activeWindow' in workspace ? workspace.activeWindow : workspace.activeClient;\n}\n"
    "function activate(w) {\n"
    "  if ('activeWindow' in workspace) workspace.activeWindow = w;\n"
    "  else workspace.activeClient = w;\n}\n"
)


class Build:
    """The program under test and the helpers built beside it."""

    def __init__(self) -> None:
        # KIPPWERK_BIN names the program, from here or from the repository.
        named = Path(os.environ.get("KIPPWERK_BIN", REPO / "build" / "linux" / "kippwerk"))
        if not named.is_absolute() and not named.exists():
            named = REPO / named
        self.kippwerk = named.absolute()
        # The helpers come from KIPPWERK_TEST_HELPERS (for an installed program),
        # else from the program's own build, else from the linux preset's.
        helpers = Path(os.environ.get("KIPPWERK_TEST_HELPERS",
                                      self.kippwerk.parent / "tests" / "kwin"))
        if not helpers.is_dir():
            helpers = REPO / "build" / "linux" / "tests" / "kwin"
        self.fakekeys = helpers / "kippwerk_fakekeys"
        self.testwindow = helpers / "kippwerk_testwindow"

    def missing(self) -> list[Path]:
        return [p for p in (self.kippwerk, self.fakekeys, self.testwindow)
                if not os.access(p, os.X_OK)]


class Session:
    """The session's processes, its files under root, and its bus."""

    def __init__(self, root: Path, build: Build, tray_host=True, drawn=False):
        """tray_host: waybar from the start; else a case starts it later.
        drawn: KWin draws on a screen that screenshot() reads."""
        self.root = root
        self.build = build
        self.tray_host = tray_host
        self.drawn = drawn
        self.screen = None
        self.notifications_file = root / "notifications.jsonl"
        self.procs: list[subprocess.Popen] = []
        self.kippwerk = None
        self.starts = 0
        self.pointer_proc = None
        self.window_procs: dict[str, subprocess.Popen] = {}
        self._bus = None
        self.kwin = None
        self._kwin_major = None
        self.wayland_socket = None
        home = root / "home"
        self.settings = home / ".config" / "Kippwerk.ini"
        self.kwin_log = root / "kwin.log"
        self.sound_dir = root / "sounds"
        self._make_home(home)
        self.env = self._environment(home)

    def _make_home(self, home: Path) -> None:
        runtime = self.root / "runtime"
        for d in (home / ".config", home / ".local/share/applications", runtime, self.sound_dir):
            d.mkdir(parents=True, exist_ok=True)
        runtime.chmod(0o700)
        # Every sound opens the sink anew: ALSA pipes its samples to a command
        # that leaves them, once complete, in a file of their own.
        sink = self.root / "sound-sink"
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
        # KWin grants fake input only to a program whose desktop file asks for it;
        # KDE Frameworks 6 find desktop files only through a menu that lists them.
        menus = self.root / "xdg" / "menus"
        menus.mkdir(parents=True, exist_ok=True)
        (menus / "applications.menu").write_text(
            '<!DOCTYPE Menu PUBLIC "-//freedesktop//DTD Menu 1.0//EN"\n'
            ' "http://www.freedesktop.org/standards/menu-spec/1.0/menu.dtd">\n'
            "<Menu><Name>Applications</Name><DefaultAppDirs/><Include><All/></Include></Menu>\n")
        (home / ".local/share/applications/kippwerk-fakekeys.desktop").write_text(
            "[Desktop Entry]\nType=Application\nName=fakekeys\n"
            f"Exec={self.build.fakekeys}\nX-KDE-Wayland-Interfaces=org_kde_kwin_fake_input\n"
        )

    def _environment(self, home: Path) -> dict[str, str]:
        """Of every program in the session; DISPLAY and the bus come once they are up."""
        return {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": str(home),
            "XDG_RUNTIME_DIR": str(self.root / "runtime"),
            "XDG_CONFIG_HOME": str(home / ".config"),
            "XDG_DATA_HOME": str(home / ".local/share"),
            # The session's own folder first: an all-users autostart entry that a
            # case makes stays out of the machine's /etc/xdg.
            "XDG_CONFIG_DIRS": f"{self.root / 'xdg'}:/etc/xdg",
            "XDG_SESSION_TYPE": "wayland",
            # A name of its own in the session's own runtime folder.
            "WAYLAND_DISPLAY": "wayland-kippwerk-test",
            "QT_QPA_PLATFORM": "wayland",
            "LANG": "C.UTF-8",
            # No sound server here: straight to ALSA and its file sink.
            "CANBERRA_DRIVER": "alsa",
        }

    # --- up and down ----------------------------------------------------------

    def start(self, args, log: Path, env=None, fds=(), stdin=subprocess.DEVNULL) -> subprocess.Popen:
        proc = subprocess.Popen(
            [str(a) for a in args],
            env={**self.env, **(env or {})},
            stdin=stdin,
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
        # The X servers' shared socket folder: the screen's Xvfb and KWin's XWayland.
        xwayland_display.ensure_socket_dir()
        if self.drawn:
            self.screen = XvfbScreen(self.start, self.root / "xvfb.log", WIDTH, HEIGHT, TIMEOUT)
        # The installed binary carries a file capability the sandbox refuses.
        self.kwin_binary = self.root / "kwin_wayland"
        shutil.copyfile(KWIN, self.kwin_binary)
        self.kwin_binary.chmod(0o755)
        self._start_kwin()
        # The desktop's notifications, as a person's desktop shows them.
        self.notifications_file.write_text("")
        self.start([sys.executable, Path(__file__).parent / "notification_server.py",
                    self.notifications_file], self.root / "notifications.log")
        wait_for("the notification service",
                 lambda: self.has_owner("org.freedesktop.Notifications"))
        if self.tray_host:
            self.start_tray_host()

    def start_tray_host(self):
        """waybar with its tray, when it is installed."""
        if shutil.which("waybar"):
            config = self.root / "waybar.json"
            config.write_text('{"layer": "top", "modules-right": ["tray"]}\n')
            style = self.root / "waybar.css"
            style.write_text(
                "window#waybar { background-color: #15181d; }\n"
                "#tray { background-color: #%02x%02x%02x; padding: 0 10px; }\n" % TRAY_COLOUR
            )
            self.start(["waybar", "-c", config, "-s", style], self.root / "waybar.log")

    def _start_kwin(self):
        # KWin picks XWayland's display and hands it over once XWayland is up.
        handover = xwayland_display.Handover()
        # Plasma's wrapper holds the Wayland socket across KWin's restarts; so
        # does the harness where a case restarts KWin.
        held = ["--wayland-fd", str(self.wayland_socket.fileno())] if self.wayland_socket else []
        backend = ["--x11-display", self.screen.display] if self.screen else ["--virtual"]
        try:
            self.kwin = self.start(
                [self.kwin_binary, *backend, "--xwayland", "--width", WIDTH, "--height",
                 HEIGHT, "--socket", self.env["WAYLAND_DISPLAY"], *held, "--",
                 handover.command],
                self.kwin_log,
                # QPainter: no GPU here, and the same renderer on every KWin.
                env={"KWIN_COMPOSE": "Q", "QT_QPA_PLATFORM": "",
                     "QT_QUICK_BACKEND": "software",
                     "QT_LOGGING_RULES": "kwin_scripting.debug=true"},
                fds=(handover.fd, *([self.wayland_socket.fileno()] if self.wayland_socket else [])),
            )
            handover.started()
            self.env.update(handover.receive(self.kwin, self.kwin_log, TIMEOUT))
        finally:
            handover.close()
        wait_for("KWin on the session bus", lambda: self.has_owner("org.kde.KWin"))

    def hold_wayland_socket(self):
        """Before up(): the harness makes the socket and keeps it, as Plasma's wrapper does."""
        self.wayland_socket = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.wayland_socket.bind(str(self.root / "runtime" / self.env["WAYLAND_DISPLAY"]))
        self.wayland_socket.listen(64)

    def crash_kwin(self):
        """KWin ends at once, as in a crash; the socket stays where it is held."""
        self.kwin.kill()
        self.kwin.wait(TIMEOUT)
        wait_for("KWin off the session bus", lambda: not self.has_owner("org.kde.KWin"))

    def restart_kwin(self):
        """A new KWin on the held socket, as Plasma's wrapper starts after a crash."""
        self.crash_kwin()
        self.kwin_log = self.root / f"kwin-{len(self.procs)}.log"
        self._start_kwin()

    def down(self):
        # Newest first: Kippwerk still finds KWin to take its script out.
        end_newest_first(self.procs)
        if self.wayland_socket:
            self.wayland_socket.close()

    # --- the bus and KWin -----------------------------------------------------

    def gdbus(self, dest, path, method, *args, timeout=None):
        """The reply's text; None when the call fails or gets no answer within
        timeout seconds (the bus's own limit when None)."""
        limit = ["--timeout", str(timeout)] if timeout else []
        result = subprocess.run(
            ["gdbus", "call", "--session", "--dest", dest, "--object-path", path, *limit,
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

    def run_script(self, name, source):
        """Runs a KWin script once, and returns once it has run; its print()
        lines go to KWin's log. KWin numbers a script by the count of scripts
        loaded: when a script before the last was unloaded, the new one's
        number is still another's, whose object keeps the path. Such a script
        is run by KWin's own start, which runs every script not running yet."""
        plugin = f"{name}-{uuid.uuid4().hex}"
        script = self.root / f"{plugin}.js"
        script.write_text(f'print("ran {plugin}");\n' + source)
        parent = "/Scripting" if self.kwin_major() >= 6 else "/"
        before = self.gdbus("org.kde.KWin", parent, "org.freedesktop.DBus.Introspectable.Introspect")
        reply = self.gdbus("org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting.loadScript",
                           str(script), plugin)
        assert reply, f"KWin did not load the script {name}: {getattr(self, 'last_error', '')}"
        path = self.script_path(int(reply.strip("(,)")))
        if f'<node name="{path.rsplit("/", 1)[1]}"' in (before or ""):
            self.gdbus("org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting.start")
        else:
            self.gdbus("org.kde.KWin", path, "org.kde.kwin.Script.run")
        ran = f"ran {plugin}"
        wait_for(f"the script {name} to run",
                 lambda: ran in self.kwin_log.read_text(errors="replace"))
        return plugin

    def kwin_major(self):
        """KWin's major version, as KWin tells it ("KWin version: 6.3.6")."""
        if self._kwin_major is None:
            info = self.gdbus("org.kde.KWin", "/KWin", "org.kde.KWin.supportInformation") or ""
            match = re.search(r"KWin version: (\d+)", info)
            self._kwin_major = int(match.group(1)) if match else 5
        return self._kwin_major

    def script_path(self, number):
        """The bus object of a loaded script: Plasma 6 moved it under /Scripting."""
        return f"/Scripting/Script{number}" if self.kwin_major() >= 6 else f"/{number}"

    def unload_script(self, plugin):
        """Unloads a script, and returns once KWin has let it go."""
        self.gdbus("org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting.unloadScript", plugin)
        wait_for(f"the script {plugin} gone", lambda: not self.script_loaded(plugin))

    def windows(self):
        """Caption -> (keepAbove, active), as KWin itself sees them."""
        token = uuid.uuid4().hex
        marker = f"probe-{token} "
        plugin = self.run_script(
            "probe",
            f"{WINDOWS_JS}var a = activeWindow();\n"
            "windowList().forEach(function (c) {\n"
            f'  print("{marker}" + (c.keepAbove ? 1 : 0) + (c === a ? 1 : 0) + " " + c.caption);\n'
            "});\n"
            f'print("{marker}end");\n')

        def lines():
            text = self.kwin_log.read_text(errors="replace")
            found = [line[line.index(marker) + len(marker):].rstrip('"')
                     for line in text.splitlines() if marker in line]
            return found if "end" in found else None

        found = wait_for("the probe's report", lines)
        self.unload_script(plugin)
        return {line[3:]: (line[0] == "1", line[1] == "1") for line in found if line != "end"}

    def above(self, caption):
        return self.windows()[caption][0]

    def activate(self, caption):
        plugin = self.run_script(
            "activate",
            f"{WINDOWS_JS}windowList().forEach(function (c) {{\n"
            f'  if (c.caption === "{caption}") activate(c);\n'
            "});\n")
        wait_for(f"{caption} active", lambda: self.windows().get(caption, (0, 0))[1])
        self.unload_script(plugin)

    def set_above(self, caption, above):
        """Keep-above as KWin's own window menu sets it, by another hand than Kippwerk's."""
        plugin = self.run_script(
            "set-above",
            f"{WINDOWS_JS}windowList().forEach(function (c) {{\n"
            f'  if (c.caption === "{caption}") c.keepAbove = {"true" if above else "false"};\n'
            "});\n")
        wait_for(f"{caption} {'on top' if above else 'down'}",
                 lambda: self.windows().get(caption, (None, 0))[0] == above)
        self.unload_script(plugin)

    def open_window(self, caption):
        """A native Wayland window with that caption."""
        self.start([self.build.testwindow, caption], self.root / f"window-{caption}.log")
        wait_for(caption, lambda: caption in self.windows())

    def open_program_window(self, caption, program, above=False):
        """A window of the program `program` (its application id; its X11 class
        under XWayland, where it asks to be kept above itself when `above`)."""
        self.window_procs[caption] = self.start(
            [self.build.testwindow, caption, program, *(["above"] if above else [])],
            self.root / f"window-{caption}.log", env=XWAYLAND_WINDOW if above else None,
            stdin=subprocess.PIPE)
        wait_for(caption, lambda: caption in self.windows())

    def retitle(self, caption, title):
        """The program of a window opened with open_program_window gives it a
        new title (a browser switching tabs)."""
        proc = self.window_procs.pop(caption)
        assert proc.poll() is None, f"the window {caption} ended early (status {proc.returncode})"
        proc.stdin.write(f"{title}\n".encode())
        proc.stdin.flush()
        self.window_procs[title] = proc
        wait_for(f"{caption} retitled {title}", lambda: title in self.windows())

    def close_window(self, caption):
        proc = self.window_procs.pop(caption)
        proc.terminate()
        proc.wait(TIMEOUT)
        wait_for(f"{caption} closed", lambda: caption not in self.windows())

    def open_targets(self):
        """A native window and, with xterm there, an XWayland one; their captions."""
        self.open_window("native window")
        if not shutil.which("xterm"):
            return ["native window"]
        self.start(["xterm", "-T", "xwayland window"], self.root / "xterm.log",
                   env={"QT_QPA_PLATFORM": ""})
        wait_for("the XWayland window", lambda: "xwayland window" in self.windows())
        return ["native window", "xwayland window"]

    # --- what a person does and sees ------------------------------------------

    def pointer(self):
        """The fake pointer, which stays: KWin gives the seat a pointer only
        while it exists, and programs need a while to take it up."""
        if self.pointer_proc is None:
            self.pointer_proc = subprocess.Popen(
                [str(self.build.fakekeys), "--serve"], env=self.env, stdin=subprocess.PIPE,
                stdout=subprocess.PIPE, text=True)
            self.procs.append(self.pointer_proc)
        return self.pointer_proc

    def click(self, x, y, button=BTN_LEFT):
        pointer = self.pointer()
        pointer.stdin.write(f"click {x:.0f} {y:.0f} {button}\n")
        pointer.stdin.flush()
        assert pointer.stdout.readline().strip() == "done"

    def screenshot(self, name):
        """The screen as a person sees it, in a PNG named so in the session's folder."""
        return self.screen.shot(self.root / f"{name}.png")

    def press(self, keys=CTRL_ALT_T):
        result = subprocess.run([str(self.build.fakekeys), *map(str, keys)], env=self.env,
                                capture_output=True, text=True, timeout=TIMEOUT)
        assert result.returncode == 0, result.stderr

    def sounds(self):
        """The samples of every sound played so far, oldest first."""
        return [f.read_bytes() for f in sorted(self.sound_dir.glob("sound-*.raw"))]

    def sounds_once_quiet(self, count):
        """The sounds, once at least count are whole and none is still playing."""
        def quiet():
            playing = any(self.sound_dir.glob(".part-*"))
            found = None if playing else self.sounds()
            return found if found is not None and len(found) >= count else None

        return wait_for(f"{count} sounds played out", quiet)

    def control_press(self, caption, keys=CTRL_ALT_T):
        """A press that must flip the window, after one that must do nothing:
        whatever that one did came before. The sounds once this one's has played."""
        before = len(self.sounds())
        was = self.above(caption)
        self.activate(caption)
        self.press(keys)
        wait_for(f"the control press to flip {caption}", lambda: self.above(caption) != was)
        return self.sounds_once_quiet(before + 1)

    # --- Kippwerk ---------------------------------------------------------------

    def start_kippwerk(self, *args, env=None):
        self.starts += 1
        log = self.root / f"kippwerk-{self.starts}.log"
        self.kippwerk = self.start([self.build.kippwerk, *args], log, env=env)
        return self.kippwerk

    def answers_for_its_item(self):
        """Only a running Kippwerk whose start is through answers for its tray item."""
        return any((self.tooltip(item) or "").startswith("Kippwerk - ")
                   for item in self.tray_items())

    def start_ready(self):
        """Kippwerk, once its script is in KWin and its hotkey taken."""
        # Qt looks for a tray host once, when the icon is made.
        icon = self.has_owner("org.kde.StatusNotifierWatcher")
        proc = self.start_kippwerk()
        wait_for("the Kippwerk script in KWin", self.script_loaded)
        wait_for("Kippwerk's service", lambda: self.has_owner("org.kippwerk.Kippwerk"))
        if icon:
            # It answers on the bus once the hotkey is taken: by then a script
            # left by an earlier Kippwerk has been replaced.
            wait_for("Kippwerk's state in its tooltip", self.answers_for_its_item)
        return proc

    def settings_text(self):
        return self.settings.read_text() if self.settings.exists() else ""

    def stop_kippwerk(self, proc):
        proc.terminate()
        assert proc.wait(TIMEOUT) == 0, "Kippwerk did not end cleanly"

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

    def tooltip(self, item=None, timeout=None):
        """The tooltip's text as the tray host reads it from the item."""
        service, path = item or wait_for("Kippwerk's item in the tray host", self.tray_item)
        reply = self.gdbus(service, path, "org.freedesktop.DBus.Properties.Get",
                           "org.kde.StatusNotifierItem", "ToolTip", timeout=timeout)
        # (<(icon name, icon pixmaps, title, text)>,): Qt puts its tooltip in the title.
        strings = re.findall(r"'((?:[^'\\]|\\.)*)'", reply or "")
        if len(strings) < 2:
            return None
        return "\n".join(s for s in strings[-2:] if s).replace("\\n", "\n")

    def notifications(self):
        """(icon, summary, body) of each notification shown on the desktop, oldest first."""
        return [tuple(json.loads(line))
                for line in self.notifications_file.read_text().splitlines()]

    def wait_for_tray_host(self):
        wait_for("waybar's tray host", lambda: self.has_owner("org.kde.StatusNotifierWatcher"))

    # --- the system's shortcuts -------------------------------------------------

    def other_program_takes_ctrl_alt_t(self):
        """Whether another program got Ctrl+Alt+T from the system's shortcut service."""
        assert self.gdbus(*KGLOBALACCEL, "org.kde.KGlobalAccel.doRegister", OTHER_ACTION)
        # Flag 2: the keys asked for now, not any the service remembers for the action.
        self.gdbus(*KGLOBALACCEL, "org.kde.KGlobalAccel.setShortcut", OTHER_ACTION,
                   f"[{QT_CTRL_ALT_T}]", "uint32 2")
        # KWin 6.7's service hands back the keys asked for even when another
        # holds them; the holder it names tells.
        return self.key_holder(QT_CTRL_ALT_T)[:2] == ["otherprogram", "Other action"]

    def key_holder(self, key):
        """The component and action the system's shortcut service names as the
        holder of a key (then their names for people); empty when none."""
        holder = self.gdbus(*KGLOBALACCEL, "org.kde.KGlobalAccel.action", str(key))
        return re.findall(r"'([^']*)'", holder or "")

    def kippwerk_holds_keys(self):
        """Whether an action of Kippwerk's script holds keys in the system's
        shortcut service: the script is in and its keys granted."""
        names = self.gdbus(KGLOBALACCEL[0], "/component/kwin",
                           "org.kde.kglobalaccel.Component.shortcutNames")
        for name in re.findall(r"'(Kippwerk \d+)'", names or ""):
            keys = self.gdbus(*KGLOBALACCEL, "org.kde.KGlobalAccel.shortcutKeys",
                              f"['kwin', '{name}', '', '']")
            held = [int(first) for first in re.findall(r"\(\[(\d+)", keys or "") if int(first)]
            if held and self.key_holder(held[0])[:2] == ["kwin", name]:
                return True
        return False

    def other_program_lets_go(self):
        assert self.gdbus(*KGLOBALACCEL, "org.kde.KGlobalAccel.unregister",
                          "otherprogram", "Other action") == "(true,)"

    def logs(self):
        """The session's log files, for a failure's report."""
        return sorted(self.root.glob("*.log"))

    # --- what the tray host asks of Kippwerk's item --------------------------------

    def menu_click(self, label, item=None, timeout=None):
        """Clicks a menu item the way a tray host does: the item's menu gets a
        "clicked" event for it over the bus, answered within timeout seconds.
        Needs no compositor."""
        service, path = item or wait_for("Kippwerk's item in the tray host", self.tray_item)
        menu = self.gdbus(service, path, "org.freedesktop.DBus.Properties.Get",
                          "org.kde.StatusNotifierItem", "Menu", timeout=timeout)
        found = re.search(r"objectpath '([^']+)'", menu or "")
        assert found, f"no menu on the item: {self.last_error}"
        menu_path = found.group(1)
        layout = self.gdbus(service, menu_path, "com.canonical.dbusmenu.GetLayout", "0", "-1",
                            "[]", timeout=timeout)
        found = re.search(r"\((\d+), \{[^}]*'label': <'" + re.escape(label) + "'>", layout or "")
        assert found, f"no menu item {label!r} in {layout}: {self.last_error}"
        assert self.gdbus(service, menu_path, "com.canonical.dbusmenu.Event", found.group(1),
                          "clicked", "<0>", "0", timeout=timeout) is not None, self.last_error

    # --- the tray menu as the tray host reads it ------------------------------------

    def bus(self):
        if self._bus is None:
            flags = (Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
                     | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION)
            self._bus = Gio.DBusConnection.new_for_address_sync(
                self.env["DBUS_SESSION_BUS_ADDRESS"], flags, None, None)
        return self._bus

    def _call(self, name, path, interface, method, signature, args):
        reply = self.bus().call_sync(name, path, interface, method,
                                     GLib.Variant(signature, args) if signature else None, None,
                                     Gio.DBusCallFlags.NONE, TIMEOUT * 1000, None)
        return reply.unpack() if reply is not None else None

    def _menu_path(self):
        service, path = wait_for("Kippwerk's item in the tray host", self.tray_item)
        (menu,) = self._call(service, path, "org.freedesktop.DBus.Properties", "Get", "(ss)",
                             ("org.kde.StatusNotifierItem", "Menu"))
        return service, menu

    def _opened_menu(self):
        """The menu's layout as a tray host reads it when it opens the menu."""
        service, menu = self._menu_path()
        self._call(service, menu, "com.canonical.dbusmenu", "AboutToShow", "(i)", (0,))
        self._call(service, menu, "com.canonical.dbusmenu", "Event", "(isvu)",
                   (0, "opened", GLib.Variant("i", 0), 0))
        _, layout = self._call(service, menu, "com.canonical.dbusmenu", "GetLayout", "(iias)",
                               (0, -1, []))
        return service, menu, layout

    def _close_menu(self, service, menu):
        self._call(service, menu, "com.canonical.dbusmenu", "Event", "(isvu)",
                   (0, "closed", GLib.Variant("i", 0), 0))

    @staticmethod
    def _menu_lines(node, indent=""):
        """(line, id) for each visible item: "[x] label", "[ ] label", "(*) label",
        ">>> label" for a submenu (its items follow, indented by four blanks),
        "    label" for a plain one, "---" for a separator; " (grau)" when greyed."""
        lines = []
        for ident, props, children in node[2]:
            if not props.get("visible", True):
                continue
            if props.get("type") == "separator":
                lines.append((indent + "---", ident))
                continue
            label = props.get("label", "").replace("__", "\0").replace("_", "").replace("\0", "_")
            toggle, state = props.get("toggle-type", ""), props.get("toggle-state", 0)
            mark = (">>>" if props.get("children-display") == "submenu"
                    else ("[x]" if state == 1 else "[ ]") if toggle == "checkmark"
                    else ("(*)" if state == 1 else "( )") if toggle == "radio" else "   ")
            grey = "" if props.get("enabled", True) else " (grau)"
            lines.append((f"{indent}{mark} {label}{grey}", ident))
            lines += Session._menu_lines((ident, props, children), indent + "    ")
        return lines

    def menu_unopened(self):
        """The tray menu's lines as they stand before anyone opens the menu."""
        service, menu = self._menu_path()
        _, layout = self._call(service, menu, "com.canonical.dbusmenu", "GetLayout", "(iias)",
                               (0, -1, []))
        return [line for line, _ in self._menu_lines(layout)]

    def menu(self):
        """The tray menu's lines, read as the tray host opens it."""
        service, menu, layout = self._opened_menu()
        self._close_menu(service, menu)
        return [line for line, _ in self._menu_lines(layout)]

    def menu_head(self):
        """The rules' items above the menu's items of today, with their line."""
        lines = self.menu()
        return lines[:next(i for i, line in enumerate(lines) if line.endswith(" Aktiv"))]

    def menu_choose(self, line):
        """Opens the menu and clicks the item whose line (as menu() gives it) is `line`."""
        service, menu, layout = self._opened_menu()
        found = [ident for text, ident in self._menu_lines(layout) if text.strip() == line.strip()]
        assert found, f"no menu item {line!r} in {[text for text, _ in self._menu_lines(layout)]}"
        self._call(service, menu, "com.canonical.dbusmenu", "Event", "(isvu)",
                   (found[0], "clicked", GLib.Variant("i", 0), 0))
        self._close_menu(service, menu)

    def pid_of(self, name):
        reply = self.gdbus("org.freedesktop.DBus", "/org/freedesktop/DBus",
                           "org.freedesktop.DBus.GetConnectionUnixProcessID", name)
        return int(re.search(r"uint32 (\d+)", reply).group(1))
