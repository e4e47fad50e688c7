#pragma once
// A directory of this user's own for one Wayland display, so that each
// display has its own instance lock and script file.

#include <filesystem>

namespace kippwerk {

// <runtime dir>/kippwerk-<display>, created 0700; empty when no safe one can be had.
std::filesystem::path WaylandRuntimeDir();

}  // namespace kippwerk
