#pragma once
// The hotkey that a person chose in the settings file: a combination as the
// English hotkey text writes it ("Ctrl+Alt+T", "Shift+Win+F1"), or a hotkey code.

#include <cstdint>
#include <optional>
#include <string_view>

namespace kippwerk {

// The code, or nothing when the text names no key, has an unknown name or is
// out of range. Modifier names: Ctrl/Strg, Shift/Umschalt, Alt, Win/Super, in
// any letter case, with blanks around "+".
std::optional<std::uint32_t> ParseHotKeySetting(std::string_view text);

}  // namespace kippwerk
