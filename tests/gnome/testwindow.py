"""A plain native Wayland window for the cases: GTK 3 with the title (and,
when given, the program name, which the shell takes as its class) from the
command line.  python3 testwindow.py TITLE [PROGRAM-NAME]
Each line on its standard input is its new title, as a browser retitles its
window when it switches tabs."""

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


def retitle(source, condition):
    line = sys.stdin.readline()
    if not line:  # the end of the input, or none given
        return GLib.SOURCE_REMOVE
    window.set_title(line.rstrip("\n"))
    return GLib.SOURCE_CONTINUE


GLib.io_add_watch(sys.stdin, GLib.PRIORITY_DEFAULT, GLib.IOCondition.IN | GLib.IOCondition.HUP,
                  retitle)
Gtk.main()
