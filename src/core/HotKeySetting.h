#pragma once
// The hotkey that a person chose in the settings file: a combination as the
// English hotkey text writes it ("Ctrl+Alt+T", "Shift+Win+F1"), or a hotkey code.

#include <cstdint>
#include <optional>
#include <string_view>

#include "IniFile.h"

namespace kippwerk {

inline constexpr std::uint32_t kDefaultHotKey = 0xC054;  // Ctrl+Alt+T
inline constexpr const char* kHotKeyKey = "HotKey";

// The code, or nothing when the text names no key, has an unknown name or is
// out of range. Modifier names: Ctrl/Strg, Shift/Umschalt, Alt, Win/Super, in
// any letter case, with blanks around "+".
std::optional<std::uint32_t> ParseHotKeySetting(std::string_view text);

// The "HotKey" value of section "General", or Ctrl+Alt+T when it is missing or not usable.
std::uint32_t LoadHotKeySetting(TIniFile& iniFile);

}  // namespace kippwerk
