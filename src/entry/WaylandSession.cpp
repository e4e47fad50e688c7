/*
 * Answers from the environment and given facts alone, without Qt.
 */
#include <cstdlib>

#include "WayChoice.h"

namespace kippwerk {

bool WaylandSession() {
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // A variable that is set but empty counts as no display.
    return wayland != nullptr && *wayland != '\0';
}

Way WayOfSession(const SessionFacts& facts) {
    if (!facts.Wayland) return Way::X11;
    if (facts.KWin) return Way::KWin;
    if (facts.GnomeShell) return Way::Gnome;
    return Way::X11;
}

}  // namespace kippwerk
