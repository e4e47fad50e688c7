/*
 * Translates virtual key codes into US key names and back. Digits, letters, number pad digits and
 * function keys are computed from their code ranges, the other US names come from a table. The way
 * back has no table of its own: it tries the codes in turn through UsKeyName and MediaKeyName, so
 * a name added there can be read back as well.
 */
#include "UsKeyNames.h"

#include <array>
#include <utility>

#include "AsciiText.h"
#include "HotKeyText.h"

namespace kippwerk {

namespace {

using Name = std::pair<std::uint32_t, std::string_view>;

// Keys whose name is not simply their character.
constexpr std::array kNamedKeys = {
    Name{0x08, "Backspace"},   Name{0x09, "Tab"},         Name{0x0D, "Enter"},
    Name{0x10, "Shift"},       Name{0x11, "Ctrl"},        Name{0x12, "Alt"},
    Name{0x13, "Pause"},       Name{0x14, "Caps Lock"},   Name{0x1B, "Esc"},
    Name{0x20, "Space"},       Name{0x21, "Page Up"},     Name{0x22, "Page Down"},
    Name{0x23, "End"},         Name{0x24, "Home"},        Name{0x25, "Left"},
    Name{0x26, "Up"},          Name{0x27, "Right"},       Name{0x28, "Down"},
    Name{0x2C, "Prnt Scrn"},   Name{0x2D, "Insert"},      Name{0x2E, "Delete"},
    Name{0x5D, "Application"}, Name{0x6A, "Num *"},       Name{0x6B, "Num +"},
    Name{0x6D, "Num -"},       Name{0x6E, "Num Del"},     Name{0x6F, "Num /"},
    Name{0x90, "Num Lock"},    Name{0x91, "Scroll Lock"}, Name{0xBA, ";"},
    Name{0xBB, "="},           Name{0xBC, ","},           Name{0xBD, "-"},
    Name{0xBE, "."},           Name{0xBF, "/"},           Name{0xC0, "`"},
    Name{0xDB, "["},           Name{0xDC, "\\"},          Name{0xDD, "]"},
    Name{0xDE, "'"},
};

}  // namespace

std::string UsKeyName(std::uint32_t vk) {
    // The codes of these keys are the ASCII codes of the digits and capital letters, so the code
    // itself is the name.
    if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z'))
        return std::string(1, static_cast<char>(vk));
    if (vk >= 0x60 && vk <= 0x69) return "Num " + std::to_string(vk - 0x60);
    // 0x70 is "F1", 0x7B gives 0x7B - 0x70 + 1 = "F12", and the range ends with 0x87, "F24".
    if (vk >= 0x70 && vk <= 0x87) return "F" + std::to_string(vk - 0x70 + 1);
    for (const auto& [key, name] : kNamedKeys)
        if (key == vk) return std::string(name);
    return {};
}

std::optional<std::uint32_t> VirtualKeyFromUsName(std::string_view name) {
    if (name.empty()) return std::nullopt;
    // The lowest code wins if a name fits several. "f12" runs up to 0x7B and returns that.
    for (std::uint32_t vk = 1; vk < 0xFF; ++vk) {
        const std::string us = UsKeyName(vk);
        if (!us.empty() && SameNameIgnoringCase(us, name)) return vk;
        const std::string media = MediaKeyName(vk);
        if (!media.empty() && SameNameIgnoringCase(media, name)) return vk;
    }
    return std::nullopt;
}

}  // namespace kippwerk
