#pragma once
// Which way a start of the Linux program takes, answered here alone: a
// Wayland session whose compositor keeps windows above for us takes that
// compositor's way (Plasma's KWin, GNOME Shell with Kippwerk's extension);
// everything else the X11 way.

namespace kippwerk {

enum class Way { X11, KWin, Gnome };

// A Wayland display is named: only the tray module can tell whose it is.
bool WaylandSession();

// What decides the way: the display, and who owns which name on the session bus.
struct SessionFacts {
    bool Wayland = false;
    bool KWin = false;        // org.kde.KWin
    bool GnomeShell = false;  // org.gnome.Shell
};

Way WayOfSession(const SessionFacts& facts);

// Asks the session bus which compositor runs the session.
Way ChooseWay();

}  // namespace kippwerk
