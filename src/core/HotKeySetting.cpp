#include "HotKeySetting.h"

#include <array>
#include <string>
#include <utility>

#include "AsciiText.h"
#include "HotKeyCode.h"
#include "HotKeyText.h"
#include "IniInteger.h"
#include "Settings.h"
#include "UsKeyNames.h"

namespace kippwerk {

namespace {

constexpr std::uint32_t kModifierBits = kShiftBit | kCtrlBit | kAltBit | kWinBit;

constexpr std::array<std::pair<std::string_view, std::uint32_t>, 8> kModifierNames = {{
    {"ctrl", kCtrlBit},
    {"strg", kCtrlBit},
    {"shift", kShiftBit},
    {"umschalt", kShiftBit},
    {"alt", kAltBit},
    {"win", kWinBit},
    {"super", kWinBit},
    {"control", kCtrlBit},
}};

// Keys that are modifiers themselves cannot be the key of a combination.
bool IsModifierKey(std::uint32_t vk) {
    return (vk >= 0x10 && vk <= 0x12) || vk == 0x5B || vk == 0x5C || (vk >= 0xA0 && vk <= 0xA5);
}

bool IsUsableCode(std::uint32_t code) {
    const std::uint32_t vk = code & 0xFF;
    // A key without a name is none that a keyboard offers (mouse buttons, unused codes).
    const bool named = !UsKeyName(vk).empty() || !MediaKeyName(vk).empty();
    return (code & ~(kModifierBits | 0xFFu)) == 0 && named && !IsModifierKey(vk);
}

}  // namespace

std::optional<std::uint32_t> ParseHotKeySetting(std::string_view text) {
    if (const auto number = ParseIniInteger(text)) {
        const auto code = static_cast<std::uint32_t>(*number);
        return *number > 0 && IsUsableCode(code) ? std::optional(code) : std::nullopt;
    }

    // Modifiers from the front, each followed by "+"; the rest names the key,
    // which may itself hold a "+" ("Num +").
    std::string_view rest = TrimBlanks(text);
    std::uint32_t code = 0;
    for (;;) {
        const std::size_t plus = rest.find('+');
        if (plus == std::string_view::npos || plus == 0) break;
        const std::string_view name = TrimBlanks(rest.substr(0, plus));
        std::uint32_t bit = 0;
        for (const auto& [modifier, modifierBit] : kModifierNames)
            if (SameNameIgnoringCase(name, modifier)) bit = modifierBit;
        if (bit == 0) break;
        code |= bit;
        rest = TrimBlanks(rest.substr(plus + 1));
    }
    const auto vk = VirtualKeyFromUsName(rest);
    if (!vk || !IsUsableCode(code | *vk)) return std::nullopt;
    return code | *vk;
}

std::uint32_t LoadHotKeySetting(TIniFile& iniFile) {
    return ParseHotKeySetting(iniFile.ReadString(kGeneralSection, kHotKeyKey))
        .value_or(kDefaultHotKey);
}

}  // namespace kippwerk
