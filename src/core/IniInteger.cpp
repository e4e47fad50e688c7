/*
 * Turns settings text into a signed 32-bit integer and back. ParseIniInteger skips spaces, takes
 * the sign and picks the base by prefix; the digit parsers refuse empty input, foreign characters
 * (trailing blanks too) and values out of range, and that refusal is passed on as nothing.
 */
#include "IniInteger.h"

namespace kippwerk {

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::uint32_t> ParseHex(std::string_view digits) {
    if (digits.empty()) return std::nullopt;
    std::uint32_t value = 0;
    for (char c : digits) {
        const int digit = HexDigit(c);
        // Tested before multiplying: above 0x0FFFFFFF the top hex digit is in use and would be
        // shifted out. Leading zeros do not count towards the limit.
        if (digit < 0 || value > 0x0FFFFFFFu) return std::nullopt;
        value = value * 16 + static_cast<std::uint32_t>(digit);
    }
    return value;
}

std::optional<std::uint64_t> ParseDecimal(std::string_view digits) {
    if (digits.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        // Testing after each digit also keeps the 64-bit sum from overflowing on long input.
        if (value > 0x80000000u) return std::nullopt;  // beyond any int32 magnitude
    }
    return value;
}

}  // namespace

std::optional<std::int32_t> ParseIniInteger(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size() && text[pos] == ' ') ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) negative = text[pos++] == '-';
    const std::string_view rest = text.substr(pos);

    std::string_view hexDigits;
    bool hex = true;
    if (rest.starts_with("0x") || rest.starts_with("0X"))
        hexDigits = rest.substr(2);
    else if (rest.starts_with("$") || rest.starts_with("x") || rest.starts_with("X"))
        hexDigits = rest.substr(1);
    else
        hex = false;

    if (hex) {
        const auto bits = ParseHex(hexDigits);
        if (!bits) return std::nullopt;
        // The 32 bits are read as a signed number; a "-" then negates it (wrapping).
        const std::uint32_t value = negative ? 0u - *bits : *bits;
        // "$FFFFFFFF" gives -1, and "-$FFFFFFFF" gives 1.
        return static_cast<std::int32_t>(value);
    }

    const auto magnitude = ParseDecimal(rest);
    if (!magnitude) return std::nullopt;
    // Negated as unsigned, because 2147483648 has no positive int32 form; "-2147483648" is
    // accepted, "2147483648" is refused below.
    if (negative) return static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(*magnitude));
    if (*magnitude > 0x7FFFFFFFu) return std::nullopt;
    return static_cast<std::int32_t>(*magnitude);
}

std::string FormatIniInteger(std::int32_t value) {
    return std::to_string(value);
}

}  // namespace kippwerk
