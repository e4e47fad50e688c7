#pragma once
// The names that the US English keyboard layout gives the virtual keys ("T",
// "F1", "Page Up", "Num Lock"), for platforms without such a layout and for
// reading a key combination that a person wrote.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kippwerk {

// Empty for a key without a name.
std::string UsKeyName(std::uint32_t virtualKey);

// The virtual key of a US name or a media key name, without regard to ASCII letter case.
std::optional<std::uint32_t> VirtualKeyFromUsName(std::string_view name);

}  // namespace kippwerk
