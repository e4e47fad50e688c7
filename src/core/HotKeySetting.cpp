#include "HotKeySetting.h"

#include <array>
#include <string>
#include <utility>

#include "AsciiText.h"
#include "GermanKeyNames.h"
#include "HotKeyCode.h"
#include "HotKeyText.h"
#include "IniInteger.h"
#include "Settings.h"
#include "UsKeyNames.h"

namespace kippwerk {

namespace {

constexpr std::uint32_t kModifierBits = kShiftBit | kCtrlBit | kAltBit | kWinBit;
// Shift alone still types: it only changes what is typed.
constexpr std::uint32_t kCommandBits = kCtrlBit | kAltBit | kWinBit;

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

// `onKeyboard`: the layout said that a key types it, so it needs no name of its own.
bool IsUsableCode(std::uint32_t code, bool onKeyboard = false) {
    const std::uint32_t vk = code & 0xFF;
    // A key without a name is none that a keyboard offers (mouse buttons, unused codes).
    const bool named = onKeyboard || !UsKeyName(vk).empty() || !MediaKeyName(vk).empty();
    return (code & ~(kModifierBits | 0xFFu)) == 0 && named && !IsModifierKey(vk) &&
           ((code & kCommandBits) != 0 || !IsTypingKey(vk));
}

// The one character that a UTF-8 text holds, or nothing.
std::optional<char32_t> SingleCharacter(std::string_view text) {
    if (text.empty()) return std::nullopt;
    const auto lead = static_cast<unsigned char>(text[0]);
    const std::size_t length = lead < 0x80             ? 1
                               : (lead & 0xE0) == 0xC0 ? 2
                               : (lead & 0xF0) == 0xE0 ? 3
                               : (lead & 0xF8) == 0xF0 ? 4
                                                       : 0;
    if (length == 0 || text.size() != length) return std::nullopt;
    char32_t character = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if ((byte & 0xC0) != 0x80) return std::nullopt;
        character = (character << 6) | (byte & 0x3F);
    }
    // Overlong forms and surrogates name no character.
    constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (character < kSmallest[length] || character > 0x10FFFF ||
        (character >= 0xD800 && character <= 0xDFFF))
        return std::nullopt;
    return character;
}

struct NamedKey {
    std::uint32_t VirtualKey;
    bool FromLayout;  // found by the character it types
};

std::optional<NamedKey> VirtualKeyOfName(std::string_view name,
                                         const KeyOfCharacter& keyOfCharacter) {
    if (auto vk = VirtualKeyFromUsName(name)) return NamedKey{*vk, false};
    if (auto vk = VirtualKeyFromGermanName(name)) return NamedKey{*vk, false};
    const auto character = SingleCharacter(name);
    if (!character || *character <= U' ' || *character == 0x7F || !keyOfCharacter)
        return std::nullopt;
    const auto vk = keyOfCharacter(*character);
    if (!vk || *vk == 0 || *vk > 0xFF) return std::nullopt;
    return NamedKey{*vk, true};
}

}  // namespace

bool IsTypingKey(std::uint32_t vk) {
    switch (vk) {
        case 0x08:  // Backspace
        case 0x09:  // Tab
        case 0x0D:  // Enter
        case 0x1B:  // Escape
        case 0x20:  // Space
        case 0xE2:  // the key beside the left Shift ("<>" on European keyboards)
            return true;
        default:
            return (vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z') ||
                   (vk >= 0x60 && vk <= 0x6F) ||  // number pad: digits and characters
                   (vk >= 0xBA && vk <= 0xC0) || (vk >= 0xDB && vk <= 0xDF);  // punctuation
    }
}

std::optional<std::uint32_t> ParseHotKeySetting(std::string_view text,
                                                const KeyOfCharacter& keyOfCharacter) {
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
    const auto key = VirtualKeyOfName(rest, keyOfCharacter);
    if (!key || !IsUsableCode(code | key->VirtualKey, key->FromLayout)) return std::nullopt;
    return code | key->VirtualKey;
}

HotKeyChoice LoadHotKeySetting(TIniFile& iniFile, const KeyOfCharacter& keyOfCharacter) {
    const std::string value = iniFile.ReadString(kGeneralSection, kHotKeyKey);
    // A blank value chooses nothing, as a missing line does.
    if (TrimBlanks(value).empty()) return {};
    if (const auto code = ParseHotKeySetting(value, keyOfCharacter)) return {*code, std::nullopt};
    return {kDefaultHotKey, value};
}

}  // namespace kippwerk
