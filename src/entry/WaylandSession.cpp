#include <cstdlib>
#include <string_view>

#include "WayChoice.h"

namespace kippwerk {

bool WaylandSession() {
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return wayland != nullptr && *wayland != '\0';
}

Way WayOfSession(const SessionFacts& facts) {
    if (!facts.Wayland) return Way::X11;
    if (facts.KWin) return Way::KWin;
    if (facts.GnomeShell && facts.GnomeWayOn) return Way::Gnome;
    return Way::X11;
}

bool GnomeWaySwitchedOn() {
    const char* value = std::getenv("KIPPWERK_GNOME_WAY");
    return value != nullptr && std::string_view(value) == "1";
}

}  // namespace kippwerk
