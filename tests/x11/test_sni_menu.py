"""The menu in a tray host that draws it itself (a StatusNotifierItem host, as
XFCE's and MATE's panels are): the host reads the menu over the bus as it
opens and sizes it then, so the rules' items must be there before it opens,
and opening must not make the menu grow."""

import os
import subprocess
import sys
from pathlib import Path

from gi.repository import Gio, GLib

from kippwerk_x11 import check, wait_for

QUOTE_OPEN, QUOTE_CLOSE = "\u201E", "\u201C"
WATCHER = ("org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
           "org.kde.StatusNotifierWatcher")
MENU = "com.canonical.dbusmenu"


class Host:
    """The bus as the tray host sees it."""

    def __init__(self, address: str):
        self.bus = Gio.DBusConnection.new_for_address_sync(
            address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
            | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)

    def call(self, name, path, interface, method, signature=None, args=()):
        reply = self.bus.call_sync(name, path, interface, method,
                                   GLib.Variant(signature, args) if signature else None,
                                   None, Gio.DBusCallFlags.NONE, 10000, None)
        return reply.unpack()

    def prop(self, name, path, interface, prop):
        return self.call(name, path, "org.freedesktop.DBus.Properties", "Get", "(ss)",
                         (interface, prop))[0]

    def menu(self) -> tuple[str, str] | None:
        """The bus name and menu path of the one registered item."""
        items = self.prop(*WATCHER, "RegisteredStatusNotifierItems")
        if not items:
            return None
        service, _, path = items[0].partition("/")
        return service, self.prop(service, f"/{path or 'StatusNotifierItem'}",
                                  "org.kde.StatusNotifierItem", "Menu")

    def labels(self, menu) -> list[str]:
        """The visible top-level items' labels, as the host would draw them now."""
        _, (_, _, children) = self.call(*menu, MENU, "GetLayout", "(iias)", (0, 1, []))
        return [props.get("label", "-") for _, props, _ in children
                if props.get("visible", True)]

    def about_to_show(self, menu) -> None:
        self.call(*menu, MENU, "AboutToShow", "(i)", (0,))


def window(desk, tree, program: str, title: str) -> int:
    helper = desk.start_helper(tree.root, "class-window", program, title)
    check(helper.ready, f"the window \"{title}\" did not open")
    return int(helper.lines()[0], 0)


def test_the_rules_items_are_there_before_the_menu_opens(kw, own_desktop, tree, procs):
    desk = own_desktop(tray=False)
    kw = kw.on(desk)
    bus = procs.start(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                      stdout=subprocess.PIPE, text=True)
    address = bus.stdout.readline().strip()
    check(address, "the session bus did not start")
    watcher = procs.start([sys.executable, Path(__file__).with_name("sni_watcher.py")],
                          env={**os.environ, "DBUS_SESSION_BUS_ADDRESS": address},
                          stdout=subprocess.PIPE, text=True)
    check(watcher.stdout.readline().strip() == "ready", "the tray host did not start")
    host = Host(address)

    first = window(desk, tree, "Rechner", "Rechner")
    check(desk.activate(first), "the window was not activated")
    # Qt 6.4's D-Bus tray icon leaves its copy of the menu behind at the end,
    # a leak inside Qt on a path that only this case takes: the sanitizers
    # check everything here but leaks, which the other cases check.
    kw.launch(env=kw.env(DBUS_SESSION_BUS_ADDRESS=address, ASAN_OPTIONS="detect_leaks=0"))
    check(wait_for(host.menu, 30), "Kippwerk's item did not come to the tray host")
    menu = host.menu()

    # Each window that comes to the foreground has its item in the menu at
    # once, before the host asks for the menu to open, and opening adds nothing.
    for program in ("Rechner", "Ein Programm mit einem viel l\u00e4ngeren Namen"):
        if program != "Rechner":
            check(desk.activate(window(desk, tree, program, "zwei")),
                  "the window was not activated")
        item = f"{QUOTE_OPEN}{program}{QUOTE_CLOSE} immer im Vordergrund"
        check(wait_for(lambda: host.labels(menu)[:1] == [item], 10),
              f"the program's item before the menu opens: {host.labels(menu)}")
        before = host.labels(menu)
        host.about_to_show(menu)
        check(host.labels(menu) == before, f"the menu grew as it opened: {before} then "
              f"{host.labels(menu)}")
        check(before[-1] == "Kippwerk beenden", f"the menu ends with its last item: {before}")
