#pragma once
// The hotkey that a person chose in the settings file: a combination as the
// English or German hotkey text writes it ("Ctrl+Alt+T", "Strg+Alt+Entf"), or a
// hotkey code.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "IniFile.h"

namespace kippwerk {

inline constexpr std::uint32_t kDefaultHotKey = 0xC054;  // Ctrl+Alt+T
inline constexpr const char* kHotKeyKey = "HotKey";

// The virtual key of the key that types a character in the active keyboard
// layout ("Ä" on a German one); nothing when no key does.
using KeyOfCharacter = std::function<std::optional<std::uint32_t>(char32_t character)>;

// The code, or nothing when the text names no key, has an unknown name, is out
// of range, or names a key that types text without Ctrl, Alt or Win. Modifier
// names: Ctrl/Strg, Shift/Umschalt, Alt, Win/Super, in any letter case, with
// blanks around "+". A key name of one character that no table knows is asked
// of the active layout.
std::optional<std::uint32_t> ParseHotKeySetting(std::string_view text,
                                                const KeyOfCharacter& keyOfCharacter = {});

// Keys that type or edit text (letters, digits, punctuation, Space, Enter, Tab,
// Backspace, Escape, the number pad's characters): never taken without Ctrl, Alt or Win.
bool IsTypingKey(std::uint32_t virtualKey);

struct HotKeyChoice {
    std::uint32_t HotKey = kDefaultHotKey;
    // The value as written, when there was one and it could not be read.
    std::optional<std::string> Unreadable;
};

// The "HotKey" value of section "General"; Ctrl+Alt+T when it is missing or not usable.
HotKeyChoice LoadHotKeySetting(TIniFile& iniFile, const KeyOfCharacter& keyOfCharacter = {});

}  // namespace kippwerk
