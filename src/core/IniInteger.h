#pragma once
// Integers as the settings file holds them: blanks, an optional sign, then
// decimal digits or a hexadecimal number after "$", "x", "X", "0x" or "0X".

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kippwerk {

// The value, or nothing when the text is not a valid integer.
std::optional<std::int32_t> ParseIniInteger(std::string_view text);

// Decimal, "-" for negatives, no leading zeros, no "+".
std::string FormatIniInteger(std::int32_t value);

}  // namespace kippwerk
