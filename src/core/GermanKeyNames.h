#pragma once
// The names that a German keyboard layout gives the keys that do not type a
// character ("Strg", "Entf", "Bild auf"), for platforms whose layouts carry no
// names, and for reading a key combination that a person wrote in German.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kippwerk {

// Empty for a key that has no German name of its own (letters, digits, F1...).
std::string GermanKeyName(std::uint32_t virtualKey);

// The virtual key of a German name, also of the forms Windows writes ("Bild-auf",
// "Leer"), without regard to ASCII letter case.
std::optional<std::uint32_t> VirtualKeyFromGermanName(std::string_view name);

}  // namespace kippwerk
