#include "WaylandRuntimeDir.h"

#include <sys/stat.h>
#include <unistd.h>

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
    const auto dir = runtime / ("kippwerk-" + name);
    mkdir(dir.c_str(), 0700);
    struct stat info {};
    if (lstat(dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid() ||
        (info.st_mode & 077) != 0)
        return {};
    return dir;
}

}  // namespace kippwerk
