"""A plain native Wayland window for the cases: GTK 3 with the title (and,
when given, the program name, which the shell takes as its class) from the
command line.  python3 testwindow.py TITLE [PROGRAM-NAME]"""

import sys

import gi

gi.require_version("Gtk", "3.0")
from gi.repository import GLib, Gtk  # noqa: E402

if len(sys.argv) > 2:
    GLib.set_prgname(sys.argv[2])
window = Gtk.Window(title=sys.argv[1])
window.set_default_size(320, 200)
window.connect("destroy", Gtk.main_quit)
window.show_all()
Gtk.main()
