"""A StatusNotifierItem in one solid colour, as a program's tray icon: it
shows where the tray host puts such icons and that a screenshot finds them.

  python3 tray_item.py RRGGBB

Prints "ready" once the tray host took it."""

import sys

from gi.repository import Gio, GLib

SIZE = 22
XML = """<node><interface name="org.kde.StatusNotifierItem">
  <property name="Category" type="s" access="read"/>
  <property name="Id" type="s" access="read"/>
  <property name="Title" type="s" access="read"/>
  <property name="Status" type="s" access="read"/>
  <property name="IconName" type="s" access="read"/>
  <property name="IconPixmap" type="a(iiay)" access="read"/>
  <property name="ItemIsMenu" type="b" access="read"/>
  <property name="Menu" type="o" access="read"/>
  <property name="WindowId" type="i" access="read"/>
  <property name="IconThemePath" type="s" access="read"/>
  <property name="OverlayIconName" type="s" access="read"/>
  <property name="OverlayIconPixmap" type="a(iiay)" access="read"/>
  <property name="AttentionIconName" type="s" access="read"/>
  <property name="AttentionIconPixmap" type="a(iiay)" access="read"/>
  <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
  <signal name="NewIcon"/>
</interface></node>"""


def main() -> None:
    red, green, blue = bytes.fromhex(sys.argv[1])
    # ARGB in network byte order.
    pixels = bytes([255, red, green, blue]) * (SIZE * SIZE)
    properties = {
        "Category": GLib.Variant("s", "ApplicationStatus"),
        "Id": GLib.Variant("s", "kippwerk-test-item"),
        "Title": GLib.Variant("s", "Test item"),
        "Status": GLib.Variant("s", "Active"),
        "IconName": GLib.Variant("s", ""),
        "IconPixmap": GLib.Variant("a(iiay)", [(SIZE, SIZE, pixels)]),
        "ItemIsMenu": GLib.Variant("b", False),
        "Menu": GLib.Variant("o", "/NO_DBUSMENU"),
        "WindowId": GLib.Variant("i", 0),
        "IconThemePath": GLib.Variant("s", ""),
        "OverlayIconName": GLib.Variant("s", ""),
        "OverlayIconPixmap": GLib.Variant("a(iiay)", []),
        "AttentionIconName": GLib.Variant("s", ""),
        "AttentionIconPixmap": GLib.Variant("a(iiay)", []),
        "ToolTip": GLib.Variant("(sa(iiay)ss)", ("", [], "Test item", "")),
    }
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    interface = Gio.DBusNodeInfo.new_for_xml(XML).interfaces[0]
    bus.register_object("/StatusNotifierItem", interface, None,
                        lambda conn, sender, path, iface, name: properties[name], None)
    bus.call_sync("org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
                  "org.kde.StatusNotifierWatcher", "RegisterStatusNotifierItem",
                  GLib.Variant("(s)", (bus.get_unique_name(),)), None,
                  Gio.DBusCallFlags.NONE, -1, None)
    print("ready", flush=True)
    GLib.MainLoop().run()


if __name__ == "__main__":
    main()
