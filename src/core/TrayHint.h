#pragma once
// The tray icon's tooltip: the program's state in the first line, then a line
// for each thing about the hotkey that the user should know.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace kippwerk {

// The longest tooltip that the tray shows, in characters.
inline constexpr std::size_t kMaxHintLength = 127;

struct TrayHintState {
    std::string Title;
    bool Active = true;
    // The hotkey in force, in the names of the active keyboard layout.
    std::string Combination;
    // The settings file's hotkey value, when it could not be read.
    std::optional<std::string> UnreadableValue;
    // Another program holds the hotkey.
    bool HotKeyTaken = false;
    // The settings file's name, when it exists but could not be read.
    std::optional<std::string> UnreadableSettingsFile;
    // What the way says stands in the hotkey's way (a helper that needs a new login).
    std::optional<std::string> WayNotice;
    // The rule lines that could not be read, as written.
    std::vector<std::string> UnreadableRules{};
};

// At most kMaxHintLength characters; a long unreadable value is shortened so
// that the combination in force is always named.
std::string TrayHint(const TrayHintState& state);

// At most `count` characters, never cutting a UTF-8 sequence.
std::string CutToCharacters(const std::string& text, std::size_t count);

}  // namespace kippwerk
