#pragma once
// Which way a start of the Linux program takes, answered here alone: a
// Wayland session whose compositor keeps windows above for us (Plasma's KWin)
// takes that compositor's way; everything else the X11 way.

namespace kippwerk {

enum class Way { X11, KWin };

// A Wayland display is named: only the tray module can tell whose it is.
bool WaylandSession();

// Asks the session bus which compositor runs the session.
Way ChooseWay();

}  // namespace kippwerk
