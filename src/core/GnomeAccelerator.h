#pragma once
// A registration as GNOME Shell names a key combination: a GTK accelerator
// ("<Control><Alt>t"), which Kippwerk's Shell extension grabs.

#include <cstdint>
#include <optional>
#include <string>

namespace kippwerk {

// Nothing for a key that has no keysym name (a modifier alone, an unknown key).
std::optional<std::string> GnomeAccelerator(std::uint16_t modifiers, std::uint16_t virtualKey);

// The name of a grab, which the extension hands back with each press: one per
// combination, so that a late answer about an old one is told apart.
std::string GnomeGrabName(std::uint32_t code);

}  // namespace kippwerk
