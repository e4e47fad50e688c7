#include "WaylandRuntimeDir.h"

#include <cstdlib>
#include <string>

#include "XdgPaths.h"

namespace kippwerk {

std::filesystem::path WaylandRuntimeDir() {
    const auto runtime = RuntimeDir();
    if (runtime.empty()) return {};
    const char* display = std::getenv("WAYLAND_DISPLAY");
    // The display may be a path of its own; its separators become part of one name.
    std::string name = display && *display ? display : "wayland-0";
    for (char& c : name)
        if (c == '/') c = '_';
    return PrivateDirectory(runtime / ("kippwerk-" + name));
}

}  // namespace kippwerk
