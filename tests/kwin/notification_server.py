"""A desktop's notification service on the session bus
(org.freedesktop.Notifications), as a person's desktop shows notifications:
each Notify is written to a file as one JSON line, [app_icon, summary, body].

  python3 notification_server.py FILE

Prints "ready" once it owns the name."""

import json
import sys

from gi.repository import Gio, GLib

NAME = "org.freedesktop.Notifications"
XML = """<node><interface name="org.freedesktop.Notifications">
  <method name="Notify">
    <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
    <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
    <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/>
    <arg type="u" direction="out"/>
  </method>
  <method name="GetCapabilities"><arg type="as" direction="out"/></method>
  <method name="GetServerInformation">
    <arg type="s" direction="out"/><arg type="s" direction="out"/>
    <arg type="s" direction="out"/><arg type="s" direction="out"/>
  </method>
  <method name="CloseNotification"><arg type="u" direction="in"/></method>
</interface></node>"""


def main() -> None:
    shown = open(sys.argv[1], "a", encoding="utf-8")
    count = 0

    def call(conn, sender, path, iface, method, args, invocation):
        nonlocal count
        if method == "Notify":
            _, _, icon, summary, body, *_ = args.unpack()
            shown.write(json.dumps([icon, summary, body]) + "\n")
            shown.flush()
            count += 1
            invocation.return_value(GLib.Variant("(u)", (count,)))
        elif method == "GetCapabilities":
            invocation.return_value(GLib.Variant("(as)", (["body"],)))
        elif method == "GetServerInformation":
            invocation.return_value(GLib.Variant("(ssss)", ("stand-in", "kippwerk", "1", "1.2")))
        else:
            invocation.return_value(None)

    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    interface = Gio.DBusNodeInfo.new_for_xml(XML).interfaces[0]
    bus.register_object("/org/freedesktop/Notifications", interface, call, None, None)
    loop = GLib.MainLoop()
    Gio.bus_own_name_on_connection(bus, NAME, Gio.BusNameOwnerFlags.NONE,
                                   lambda *_: print("ready", flush=True),
                                   lambda *_: loop.quit())
    loop.run()


if __name__ == "__main__":
    main()
