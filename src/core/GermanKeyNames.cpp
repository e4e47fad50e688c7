/*
 * Translates between virtual keys and German key names through one table that is searched from the
 * top in both directions. Its order matters: the first row of a key supplies the name shown, and
 * later rows only add spellings that are understood. Names are compared after both sides went
 * through FoldCase.
 */
#include "GermanKeyNames.h"

#include <array>
#include <string>
#include <utility>

#include "AsciiText.h"

namespace kippwerk {

namespace {

using Name = std::pair<std::uint32_t, std::string_view>;

// The first name of a key is the one it is shown with.
constexpr std::array kGermanNames = {
    Name{0x08, "Rück"},
    Name{0x09, "Tabulator"},
    Name{0x0D, "Eingabe"},
    Name{0x10, "Umschalt"},
    Name{0x11, "Strg"},
    Name{0x12, "Alt"},
    Name{0x13, "Pause"},
    Name{0x14, "Feststell"},
    Name{0x1B, "Esc"},
    Name{0x20, "Leertaste"},
    Name{0x21, "Bild auf"},
    Name{0x22, "Bild ab"},
    Name{0x23, "Ende"},
    Name{0x24, "Pos1"},
    Name{0x25, "Nach-links"},
    Name{0x26, "Nach-oben"},
    Name{0x27, "Nach-rechts"},
    Name{0x28, "Nach-unten"},
    Name{0x2C, "Druck"},
    Name{0x2D, "Einfg"},
    Name{0x2E, "Entf"},
    Name{0x5D, "Anwendung"},
    Name{0x90, "Num-Feststell"},
    Name{0x91, "Rollen-Feststell"},
    // Further spellings, read only.
    Name{0x08, "Rücktaste"},
    Name{0x20, "Leer"},
    Name{0x21, "Bild-auf"},
    Name{0x22, "Bild-ab"},
    Name{0x0D, "Enter"},
};

// Lower case for ASCII and for the Latin-1 capitals in UTF-8 ("RÜCK" is "rück").
std::string FoldCase(std::string_view text) {
    std::string folded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        folded += LowerAscii(text[i]);
        // C3 leads U+00C0 to U+00FF, where a small letter lies 0x20 above its capital: "Ü" is C3
        // 9C and "ü" is C3 BC. 0x97 is the multiplication sign and has no small form. The second
        // byte is consumed here, so the loop does not see it again.
        if (byte == 0xC3 && i + 1 < text.size()) {
            const auto next = static_cast<unsigned char>(text[++i]);
            const bool capital = next >= 0x80 && next <= 0x9E && next != 0x97;
            folded += static_cast<char>(capital ? next + 0x20 : next);
        }
    }
    return folded;
}

}  // namespace

// The first match wins: 0x20 gives "Leertaste", never "Leer".
std::string GermanKeyName(std::uint32_t virtualKey) {
    for (const auto& [key, name] : kGermanNames)
        if (key == virtualKey) return std::string(name);
    return {};
}

std::optional<std::uint32_t> VirtualKeyFromGermanName(std::string_view name) {
    const std::string folded = FoldCase(name);
    // The table's names are folded too, as they contain capitals; "ENTER" and "enter" both find
    // 0x0D.
    for (const auto& [key, german] : kGermanNames)
        if (FoldCase(german) == folded) return key;
    return std::nullopt;
}

}  // namespace kippwerk
