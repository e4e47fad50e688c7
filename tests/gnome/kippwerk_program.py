"""The real Kippwerk in the headless GNOME Shell session: started as a person's
session starts it, and read as a person and the tray host read it (the
sounds it played, its settings file, its tray item's tooltip and menu over
the bus, its tray messages as the shell received them, what it wrote on
stderr). KIPPWERK_BIN picks the program (default build/linux/kippwerk)."""

from __future__ import annotations

import os
import re
import subprocess
from pathlib import Path

from gi.repository import GLib

import gnome_session as gs
from gnome_session import CTRL_ALT_T, TIMEOUT, wait_for

KIPPWERK_NAME = "org.kippwerk.Kippwerk"


def kippwerk_binary() -> Path:
    named = Path(os.environ.get("KIPPWERK_BIN", gs.REPO / "build/linux/kippwerk"))
    if not named.is_absolute() and not named.exists():
        named = gs.REPO / named
    return named.absolute()


class Kippwerk:
    """Kippwerk's starts in one case, and what they left to see."""

    def __init__(self, session: gs.Session, binary: Path):
        self.session = session
        self.binary = binary
        self.settings = Path(session.env["XDG_CONFIG_HOME"]) / "Kippwerk.ini"
        self.starts: list[tuple[subprocess.Popen, Path]] = []

    # --- starts and ends ----------------------------------------------------------

    def start(self, *args, env=None) -> subprocess.Popen:
        log = self.session.root / f"kippwerk-{len(self.starts) + 1}.log"
        log.write_bytes(b"")
        proc = self.session.start(
            [self.binary, *args], log,
            env={"QT_QPA_PLATFORM": "wayland", "CANBERRA_DRIVER": "alsa", **(env or {})})
        self.starts.append((proc, log))
        return proc

    def start_ready(self, env=None) -> subprocess.Popen:
        """Kippwerk, once its tray item tells its state: by then its hotkey is settled."""
        proc = self.start(env=env)
        wait_for("Kippwerk's state in its tooltip",
                 lambda: self._running(proc) and (self.tooltip() or "").startswith("Kippwerk - "))
        return proc

    @staticmethod
    def _running(proc) -> bool:
        assert proc.poll() is None, f"Kippwerk ended at start ({proc.returncode})"
        return True

    def stop(self, proc) -> None:
        proc.terminate()
        assert proc.wait(TIMEOUT) == 0, "Kippwerk did not end cleanly"
        self.gone()

    def gone(self) -> None:
        wait_for("Kippwerk's name to vanish", lambda: not self.session.bus.has_owner(KIPPWERK_NAME))

    def stderr(self, proc) -> str:
        return next(log for p, log in self.starts if p is proc).read_text(errors="replace")

    def end_all(self) -> None:
        for proc, _ in self.starts:
            if proc.poll() is None:
                proc.kill()
                proc.wait()
            if proc in self.session.procs:
                self.session.procs.remove(proc)
        self.gone()

    # --- what a person sees and hears ---------------------------------------------

    def sounds(self) -> list[bytes]:
        """The samples of every sound played so far, oldest first."""
        return [f.read_bytes() for f in sorted(self.session.sound_dir.glob("sound-*.raw"))]

    def sounds_once_quiet(self, count: int) -> list[bytes]:
        """The sounds, once at least count are whole and none is still playing."""
        def quiet():
            if any(self.session.sound_dir.glob(".part-*")):
                return None
            found = self.sounds()
            return found if len(found) >= count else None

        return wait_for(f"{count} sounds played out", quiet)

    def control_press(self, title: str, keys=CTRL_ALT_T) -> list[bytes]:
        """A press that must flip the focused window, after any that must do
        nothing: whatever those did came before. The sounds once its own has played."""
        before = len(self.sounds())
        was = self.session.above(title)
        wait_for(f"'{title}' to have the focus", lambda: self.session.window(title)[2])
        self.session.tap(*keys)
        wait_for(f"the press to flip '{title}'", lambda: self.session.above(title) != was)
        return self.sounds_once_quiet(before + 1)

    def settings_text(self) -> str:
        return self.settings.read_text() if self.settings.exists() else ""

    def notices(self) -> list[tuple[str, str]]:
        """(icon, text) of every notification sent to the shell, as the bus
        monitor wrote it (the shell passes each on within itself: not counted)."""
        log = self.session.notifications_log.read_text(errors="replace")
        found = []
        for message in re.split(r"\n(?=\S)", log):
            if "destination=org.freedesktop.Notifications " in message:
                strings = re.findall(r'^   string "(.*)"$', message, re.MULTILINE)
                found.append((strings[1], strings[3]) if len(strings) > 3 else ("", ""))
        return found

    def notifications(self) -> list[str]:
        """The text of every notification sent to the shell."""
        return [text for _, text in self.notices()]

    # --- the tray item, as the tray host reads it ---------------------------------

    def _bus(self, name, path, interface, method, signature=None, args=()):
        return self.session.bus.call(name, path, interface, method, signature, args,
                                     timeout=10)

    def _property(self, name, path, interface, prop):
        return self._bus(name, path, "org.freedesktop.DBus.Properties", "Get", "(ss)",
                         (interface, prop))

    def tray_item(self) -> tuple[str, str] | None:
        """The bus name and path of the item a running Kippwerk shows in the tray host."""
        pids = {proc.pid for proc, _ in self.starts if proc.poll() is None}
        try:
            items = self._property("org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
                                   "org.kde.StatusNotifierWatcher",
                                   "RegisteredStatusNotifierItems")
            for item in items:
                # "service/path", or as this host writes it, "service@/path".
                service, path = re.fullmatch(r"([^/@]+)@?(/.*)?", item).groups()
                pid = self._bus("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                "org.freedesktop.DBus", "GetConnectionUnixProcessID", "(s)",
                                (service,))
                if pid in pids:
                    return service, path or "/StatusNotifierItem"
        except GLib.Error:
            pass
        return None

    def tooltip(self) -> str | None:
        item = self.tray_item()
        if item is None:
            return None
        try:
            _, _, title, text = self._property(*item, "org.kde.StatusNotifierItem", "ToolTip")
        except GLib.Error:
            return None
        return "\n".join(s for s in (title, text) if s)

    def menu_click(self, label: str) -> None:
        """Clicks a menu item as the tray host does, over the bus."""
        item = wait_for("Kippwerk's item in the tray host", self.tray_item)
        menu = self._property(*item, "org.kde.StatusNotifierItem", "Menu")
        _, layout = self._bus(item[0], menu, "com.canonical.dbusmenu", "GetLayout", "(iias)",
                              (0, -1, []))

        def find(node):
            ident, props, children = node
            if props.get("label", "").replace("&", "") == label:
                return ident
            return next((i for c in children if (i := find(c)) is not None), None)

        ident = find(layout)
        assert ident is not None, f"no menu item {label!r}"
        self._bus(item[0], menu, "com.canonical.dbusmenu", "Event", "(isvu)",
                  (ident, "clicked", GLib.Variant("i", 0), 0))
