"""A headless GNOME Shell on Wayland of its own: private system and session
buses, dconf settings that enable Kippwerk's extension and the tests' probe
(probe/), XWayland as the shell starts it; and what a person does there (key
presses through mutter's remote desktop API, windows opened and closed) and
sees (the probe's word on the windows, _NET_WM_STATE of X windows, the top
bar on a screenshot, where the tray host shows the icons)."""

from __future__ import annotations

import contextlib
import json
import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

import gi

gi.require_version("GdkPixbuf", "2.0")
from gi.repository import GdkPixbuf, Gio, GLib  # noqa: E402
from processes import end_newest_first  # noqa: E402
from waiting import TIMEOUT, wait_for  # noqa: E402

REPO = Path(__file__).resolve().parents[2]
HERE = Path(__file__).resolve().parent
GNOME_SHELL = shutil.which("gnome-shell")
EXTENSION_UUID = "kippwerk@kippwerk.org"
PROBE_UUID = "kippwerk-probe@kippwerk.org"
# The tray host in the top bar (package gnome-shell-extension-appindicator).
TRAY_UUID = "ubuntu-appindicators@ubuntu.com"
TRAY_INSTALLED = Path("/usr/share/gnome-shell/extensions", TRAY_UUID).is_dir()

# Linux input codes.
KEY_ESC, KEY_LEFTCTRL, KEY_LEFTALT, KEY_T, KEY_Y, KEY_U, KEY_F4 = 1, 29, 56, 20, 21, 22, 62
CTRL_ALT_T = (KEY_LEFTCTRL, KEY_LEFTALT, KEY_T)
# The shell's own combination that closes the focused window.
ALT_F4 = (KEY_LEFTALT, KEY_F4)
CTRL_ALT_Y = (KEY_LEFTCTRL, KEY_LEFTALT, KEY_Y)

# The shell's top bar at the top of the screen; the tray host puts icons there.
TOP_BAR_HEIGHT = 32


def shell_generation() -> str:
    """classic for GNOME 42 to 44, modules for 45 and later."""
    out = subprocess.run([GNOME_SHELL, "--version"], capture_output=True, text=True).stdout
    major = int(re.search(r"(\d+)", out).group(1))
    return "modules" if major >= 45 else "classic"


def assemble(body: Path, metadata: Path, generation: str, outdir: Path) -> None:
    """Builds an extension with the product's own generator."""
    subprocess.run(
        ["cmake", f"-DBODY={body}", f"-DMETADATA={metadata}", f"-DGENERATION={generation}",
         f"-DOUTDIR={outdir}", f"-DINTERFACE={REPO / 'dbus/org.kippwerk.Extension.xml'}",
         "-P", REPO / "src/gnome/extension/assemble.cmake"],
        check=True, capture_output=True)


class Bus:
    """Calls on the session bus, over a connection of the test's own."""

    def __init__(self, address: str):
        self.connection = Gio.DBusConnection.new_for_address_sync(
            address,
            Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
            | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
            None, None)

    def call(self, name, path, interface, method, signature=None, args=(), timeout=TIMEOUT):
        params = GLib.Variant(signature, tuple(args)) if signature else None
        reply = self.connection.call_sync(name, path, interface, method, params, None,
                                          Gio.DBusCallFlags.NO_AUTO_START, timeout * 1000, None)
        values = reply.unpack() if reply is not None else ()
        return values[0] if len(values) == 1 else values

    def has_owner(self, name: str) -> bool:
        return self.call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                         "NameHasOwner", "(s)", (name,))

    def answers(self, name: str, path: str, interface: str) -> bool:
        """Whether name exports interface at path."""
        try:
            xml = self.call(name, path, "org.freedesktop.DBus.Introspectable", "Introspect")
        except GLib.Error:
            return False
        return f'"{interface}"' in xml

    def close(self):
        self.connection.close_sync(None)


class StandIn:
    """Kippwerk's stand-in on the bus (fake_kippwerk.py)."""

    def __init__(self, session: Session, answer: str):
        self.session = session
        self.proc = session.start([sys.executable, HERE / "fake_kippwerk.py", answer],
                                  session.root / "fake-kippwerk.log", stdout=subprocess.PIPE)
        if self.proc.stdout.readline().strip() != b"ready":
            raise AssertionError("Kippwerk's stand-in did not take its name")

    def _call(self, method, signature=None, args=()):
        return self.session.bus.call("org.kippwerk.Kippwerk", "/Control", "org.kippwerk.Test",
                                     method, signature, args)

    def answer(self, answer: str) -> None:
        self._call("SetAnswer", "(s)", (answer,))

    def calls(self) -> list[list]:
        return json.loads(self._call("Calls"))

    def windows(self) -> list[list]:
        """The window reports the extension made, oldest first."""
        return json.loads(self._call("Windows"))

    def window_answer(self, answer: str) -> None:
        self._call("SetWindowAnswer", "(s)", (answer,))

    def wait_calls(self, count: int) -> list[list]:
        """The calls, once there are at least count of them."""
        return wait_for(f"{count} calls to Kippwerk",
                        lambda: c if len(c := self.calls()) >= count else None)

    def end(self) -> None:
        """Ends as a killed Kippwerk does; returns once its name is gone."""
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
            self.session.procs.remove(self.proc)
        wait_for("Kippwerk's name to vanish",
                 lambda: not self.session.bus.has_owner("org.kippwerk.Kippwerk"))


class Session:
    """The shell's processes, its files under root, and the test's bus connection."""

    def __init__(self, root: Path):
        self.root = root
        self.procs: list[subprocess.Popen] = []
        self.bus: Bus | None = None
        self.keys_session: str | None = None
        self.shell: subprocess.Popen | None = None
        # What a case started: each program, and the title of its window if it has one.
        self.case_programs: list[tuple[subprocess.Popen, str | None]] = []
        self.shell_log = root / "gnome-shell.log"
        home = root / "home"
        runtime = root / "runtime"
        for d in (home, runtime):
            d.mkdir(parents=True, exist_ok=True)
        runtime.chmod(0o700)
        self.env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": str(home),
            "XDG_RUNTIME_DIR": str(runtime),
            "XDG_CONFIG_HOME": str(home / ".config"),
            "XDG_DATA_HOME": str(home / ".local/share"),
            "XDG_CACHE_HOME": str(home / ".cache"),
            # The session's own folder first: an all-users autostart entry that a
            # case makes stays out of the machine's /etc/xdg.
            "XDG_CONFIG_DIRS": f"{root / 'xdg'}:/etc/xdg",
            "XDG_SESSION_TYPE": "wayland",
            "XDG_CURRENT_DESKTOP": "GNOME",
            "LANG": "C.UTF-8",
        }
        # Every sound opens the sink anew: ALSA pipes its samples to a command
        # that leaves them, once complete, in a file of their own.
        self.sound_dir = root / "sounds"
        self.sound_dir.mkdir(exist_ok=True)
        sink = root / "sound-sink"
        sink.write_text(
            "#!/bin/sh\n"
            f'part=$(mktemp "{self.sound_dir}/.part-XXXXXX")\n'
            'cat > "$part"\n'
            f'mv "$part" "{self.sound_dir}/sound-$(date +%s%N).raw"\n')
        sink.chmod(0o755)
        (home / ".asoundrc").write_text(
            'pcm.!default { type file slave.pcm "null" file "|%s" format "raw" }\n' % sink)
        self.notifications_log = root / "notifications.log"
        generation = shell_generation()
        extensions = home / ".local/share/gnome-shell/extensions"
        assemble(REPO / "src/gnome/extension/body.js",
                 REPO / "src/gnome/extension/metadata.json.in", generation,
                 extensions / EXTENSION_UUID)
        assemble(HERE / "probe/body.js", HERE / "probe/metadata.json.in", generation,
                 extensions / PROBE_UUID)

    # --- up and down ----------------------------------------------------------

    def start(self, args, log: Path, env=None, stdout=None,
              stdin=subprocess.DEVNULL) -> subprocess.Popen:
        proc = subprocess.Popen(
            [str(a) for a in args],
            env={**self.env, **(env or {})},
            stdin=stdin,
            stdout=stdout or open(log, "ab"),
            stderr=open(log, "ab"),
        )
        self.procs.append(proc)
        return proc

    def _bus_daemon(self, socket: str) -> str:
        """A private bus on a socket in the runtime folder; its address."""
        path = Path(self.env["XDG_RUNTIME_DIR"]) / socket
        proc = self.start(["dbus-daemon", "--session", "--nofork", "--print-address=1",
                           f"--address=unix:path={path}"],
                          self.root / f"{socket}.log", stdout=subprocess.PIPE)
        return proc.stdout.readline().decode().strip()

    def up(self):
        # No logind here: the shell asks the system bus, so a private one stands in.
        self.env["DBUS_SYSTEM_BUS_ADDRESS"] = self._bus_daemon("system_bus_socket")
        self.env["DBUS_SESSION_BUS_ADDRESS"] = self._bus_daemon("bus")
        self.bus = Bus(self.env["DBUS_SESSION_BUS_ADDRESS"])
        # The tray messages, as the shell's notification service receives them.
        self.start(["dbus-monitor", "--address", self.env["DBUS_SESSION_BUS_ADDRESS"],
                    "interface='org.freedesktop.Notifications',member='Notify'"],
                   self.notifications_log, stdout=open(self.notifications_log, "ab"))
        # Through dconf, as a person's settings: the shell reads them at start.
        for key, value in (("disable-user-extensions", "false"),
                           ("enabled-extensions",
                            repr([EXTENSION_UUID, PROBE_UUID] + [TRAY_UUID] * TRAY_INSTALLED))):
            subprocess.run(["gsettings", "set", "org.gnome.shell", key, value],
                           env=self.env, check=True)
        self.shell = self.start(
            [GNOME_SHELL, "--headless", "--wayland", "--virtual-monitor", "1280x800"],
            self.shell_log)
        for path, interface in (("/org/kippwerk/Extension", "org.kippwerk.Extension"),
                                ("/org/kippwerk/Probe", "org.kippwerk.Probe")):
            wait_for(f"{interface} on the bus",
                     lambda: self._shell_runs() and self.bus.answers("org.gnome.Shell", path,
                                                                     interface))
        # The shell chose its displays; programs started here use them.
        for name in ("WAYLAND_DISPLAY", "DISPLAY", "XAUTHORITY"):
            self.env[name] = wait_for(name, lambda: self.probe("Getenv", "(s)", (name,)))
        self._start_keys()

    def _shell_runs(self) -> bool:
        if self.shell.poll() is not None:
            raise AssertionError(f"gnome-shell ended at start; see {self.shell_log}")
        return True

    def _start_keys(self):
        # The session belongs to this connection: one for the whole run.
        path = self.bus.call("org.gnome.Mutter.RemoteDesktop", "/org/gnome/Mutter/RemoteDesktop",
                             "org.gnome.Mutter.RemoteDesktop", "CreateSession")
        self.keys_session = path
        self.bus.call("org.gnome.Mutter.RemoteDesktop", path,
                      "org.gnome.Mutter.RemoteDesktop.Session", "Start")
        # The overview the shell opens at start keeps new windows from the
        # focus; Esc closes it, and is a harmless first key (the first of a
        # session was seen lost).
        wait_for("the shell's start to end", lambda: self.probe("StartedUp"))
        self._until(lambda: self.tap(KEY_ESC), "the overview to close",
                    lambda: not self.probe("Overview"))
        # Keys arrive: a combination the probe holds reaches it.
        assert self.probe("Grab", "(s)", ("<Control><Alt>y",))
        self._until(lambda: self.tap(*CTRL_ALT_Y), "a key to arrive",
                    lambda: self.probe("Presses") > 0)
        self.probe("Ungrab")

    @staticmethod
    def _until(act, what, check, tries=3):
        """Acts until check holds: an input lost on the way is sent again."""
        for _ in range(tries):
            act()
            with contextlib.suppress(AssertionError):
                wait_for(what, check, timeout=10)
                return
        raise AssertionError(f"{what}: not after {tries} tries")

    def down(self):
        if self.bus is not None:
            self.bus.close()
        end_newest_first(self.procs)

    def logs(self) -> list[Path]:
        return sorted(self.root.glob("*.log"))

    # --- what a person does ---------------------------------------------------

    def key(self, code: int, down: bool) -> None:
        self.bus.call("org.gnome.Mutter.RemoteDesktop", self.keys_session,
                      "org.gnome.Mutter.RemoteDesktop.Session", "NotifyKeyboardKeycode",
                      "(ub)", (code, down))

    def tap(self, *codes: int) -> None:
        """Presses the keys in order and lets them go in reverse."""
        for code in codes:
            self.key(code, True)
        for code in reversed(codes):
            self.key(code, False)

    def keys_arrived(self) -> None:
        """Returns once every key sent so far has reached the shell: a
        combination the probe holds, sent last, has arrived."""
        assert self.probe("Grab", "(s)", ("<Control><Alt>u",))
        self.tap(KEY_LEFTCTRL, KEY_LEFTALT, KEY_U)
        wait_for("the probe's press", lambda: self.probe("Presses") == 1)
        self.probe("Ungrab")

    def open(self, kind: str, title: str, program: str | None = None) -> None:
        """A window of a kind: "native" (GTK on Wayland, program = its class)
        or "xterm" (under XWayland); returns once it has the focus. (A window
        kept above keeps a new one from the focus: close it first.)"""
        if kind == "native":
            args = [sys.executable, HERE / "testwindow.py", title] + ([program] if program else [])
            proc = self.start(args, self.root / "testwindow.log", env={"GDK_BACKEND": "wayland"})
        else:
            proc = self.start(["xterm", "-T", title], self.root / "xterm.log")
        self.case_programs.append((proc, title))
        wait_for(f"'{title}' to have the focus", lambda: self.window(title)[2])

    def end_case(self) -> None:
        """Ends every program a case started; returns once the shell lost their windows."""
        while self.case_programs:
            proc, title = self.case_programs.pop()
            proc.terminate()
            proc.wait(TIMEOUT)
            self.procs.remove(proc)
            if title is not None:
                wait_for(f"'{title}' to be gone", lambda: not self.window(title)[0])

    # --- the extension and the probe ------------------------------------------

    def extension(self, method, signature=None, args=()):
        return self.bus.call("org.gnome.Shell", "/org/kippwerk/Extension",
                             "org.kippwerk.Extension", method, signature, args)

    def extension_answers(self) -> bool:
        """Whether Kippwerk's extension has its object on the bus."""
        return self.bus.answers("org.gnome.Shell", "/org/kippwerk/Extension",
                                "org.kippwerk.Extension")

    def extension_folder(self) -> Path:
        """Where the session installed Kippwerk's extension, among the user's own."""
        return Path(self.env["XDG_DATA_HOME"], "gnome-shell/extensions", EXTENSION_UUID)

    def user_extensions(self, on: bool) -> None:
        """GNOME's switch for every user's extensions, as the Extensions app flips it
        (the probe is one of them: off, it is gone too)."""
        self.bus.call("org.gnome.Shell", "/org/gnome/Shell", "org.freedesktop.DBus.Properties",
                      "Set", "(ssv)", ("org.gnome.Shell.Extensions", "UserExtensionsEnabled",
                                       GLib.Variant("b", on)))

    def probe(self, method, signature=None, args=()):
        return self.bus.call("org.gnome.Shell", "/org/kippwerk/Probe", "org.kippwerk.Probe",
                             method, signature, args)

    def window(self, title: str) -> tuple[bool, bool, bool]:
        """(found, above, focused) of the window with this title."""
        return self.probe("Window", "(s)", (title,))

    def focus(self) -> tuple[str, str, bool]:
        """(title, class, above) of the focused window; empty when there is none."""
        return self.probe("Focus")

    def above(self, title: str) -> bool:
        """Whether the shell keeps the window with this title above."""
        found, above, _ = self.window(title)
        assert found, f"no window '{title}'"
        return above

    def x_above(self, title: str) -> bool:
        """_NET_WM_STATE_ABOVE of an X window, as X clients see it."""
        out = subprocess.run(["xprop", "-name", title, "_NET_WM_STATE"], env=self.env,
                             capture_output=True, text=True, check=True).stdout
        return "_NET_WM_STATE_ABOVE" in out

    def screenshot(self, name: str) -> Path:
        """The screen as a PNG file in the session's folder."""
        path = self.root / "screenshots" / f"{name}.png"
        path.parent.mkdir(exist_ok=True)
        self.probe("Screenshot", "(s)", (str(path),))
        return path

    def top_bar_pixels(self, colour: tuple[int, int, int], name="top-bar") -> int:
        """How many pixels of the top bar have about this colour."""
        shot = GdkPixbuf.Pixbuf.new_from_file(str(self.screenshot(name)))
        bar = shot.new_subpixbuf(0, 0, shot.get_width(), TOP_BAR_HEIGHT)
        step, stride = bar.get_n_channels(), bar.get_rowstride()
        data = bar.get_pixels()
        return sum(
            all(abs(data[y * stride + x * step + c] - colour[c]) <= 24 for c in range(3))
            for y in range(bar.get_height()) for x in range(bar.get_width()))

    def tray_item(self, colour: tuple[int, int, int]) -> subprocess.Popen:
        """A tray icon of one colour, registered with the tray host."""
        proc = self.start([sys.executable, HERE / "tray_item.py", bytes(colour).hex()],
                          self.root / "tray-item.log", stdout=subprocess.PIPE)
        if proc.stdout.readline().strip() != b"ready":
            raise AssertionError("the tray host did not take the item")
        self.case_programs.append((proc, None))
        return proc

    def stand_in(self, answer="above") -> StandIn:
        return StandIn(self, answer)
