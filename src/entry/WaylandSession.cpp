#include <cstdlib>

#include "WayChoice.h"

namespace kippwerk {

bool WaylandSession() {
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return wayland != nullptr && *wayland != '\0';
}

}  // namespace kippwerk
