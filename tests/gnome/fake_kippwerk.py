"""A stand-in of Kippwerk's half of the GNOME way, for the extension's own
cases: owns org.kippwerk.Kippwerk, answers every Press with the answer the
test chose, and keeps every call for the test to read.

  python3 fake_kippwerk.py ANSWER

Prints "ready" once it owns the name. /Control (org.kippwerk.Test) lets the
test change the answer (SetAnswer) and read the calls (Calls, as JSON). The
answer "!error" makes Press fail with a D-Bus error. The window reports are
kept apart (Windows, as JSON) and answered with SetWindowAnswer's answer
(none at first)."""

import json
import sys
from pathlib import Path

from gi.repository import Gio, GLib

NAME = "org.kippwerk.Kippwerk"
# Kippwerk's interface as the bus contract's file gives it, and the test's own.
KIPPWERK_XML = (Path(__file__).resolve().parents[2] / "dbus/org.kippwerk.Kippwerk.xml").read_text()
TEST_XML = """<node>
  <interface name="org.kippwerk.Test">
    <method name="SetAnswer"><arg type="s" direction="in"/></method>
    <method name="Calls"><arg type="s" direction="out"/></method>
    <method name="SetWindowAnswer"><arg type="s" direction="in"/></method>
    <method name="Windows"><arg type="s" direction="out"/></method>
  </interface>
</node>"""


class StandIn:
    def __init__(self, answer: str):
        self.answer = answer
        self.calls: list[list] = []
        self.window_answer = ""
        self.windows: list[list] = []

    def on_call(self, connection, sender, path, interface, method, params, invocation):
        args = list(params.unpack())
        if method == "Press":
            self.calls.append([method, *args])
            if self.answer == "!error":
                invocation.return_dbus_error("org.kippwerk.Test.Refused", "refused")
            else:
                invocation.return_value(GLib.Variant("(s)", (self.answer,)))
        elif method == "Flipped":
            self.calls.append([method, *args])
            invocation.return_value(None)
        elif method in ("WindowAppeared", "WindowActivated"):
            self.windows.append([method, *args])
            invocation.return_value(GLib.Variant("(s)", (self.window_answer,)))
        elif method in ("WindowChanged", "WindowClosed"):
            self.windows.append([method, *args])
            invocation.return_value(None)
        elif method == "SetWindowAnswer":
            self.window_answer = args[0]
            invocation.return_value(None)
        elif method == "Windows":
            invocation.return_value(GLib.Variant("(s)", (json.dumps(self.windows),)))
        elif method == "SetAnswer":
            self.answer = args[0]
            invocation.return_value(None)
        elif method == "Calls":
            invocation.return_value(GLib.Variant("(s)", (json.dumps(self.calls),)))


def main() -> None:
    stand_in = StandIn(sys.argv[1] if len(sys.argv) > 1 else "above")
    kippwerk = Gio.DBusNodeInfo.new_for_xml(KIPPWERK_XML).interfaces[0]
    test = Gio.DBusNodeInfo.new_for_xml(TEST_XML).interfaces[0]
    loop = GLib.MainLoop()

    def on_bus(connection, name):
        for path, iface in (("/Kippwerk", kippwerk), ("/Control", test)):
            connection.register_object(path, iface, stand_in.on_call, None, None)

    def on_name(connection, name):
        print("ready", flush=True)

    def on_lost(connection, name):
        print("name lost", file=sys.stderr, flush=True)
        loop.quit()

    Gio.bus_own_name(Gio.BusType.SESSION, NAME, Gio.BusNameOwnerFlags.NONE,
                     on_bus, on_name, on_lost)
    loop.run()


if __name__ == "__main__":
    main()
