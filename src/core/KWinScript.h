#pragma once
// The KWin script through which Kippwerk gets its hotkey and flips keep-above
// on a Plasma Wayland session, in the spellings of both Plasma generations.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kippwerk {

enum class KWinGeneration { Plasma5, Plasma6 };

// Where the script reports a press and a flip: Kippwerk's own D-Bus object.
struct KWinCallee {
    std::string Service;
    std::string Path;
    std::string Interface;
};

struct KWinShortcut {
    std::string Name;  // the action's name in the system's shortcut settings
    std::string Keys;  // a Qt key sequence in its portable text form
};

inline constexpr std::string_view kKWinScriptPluginName = "kippwerk";
inline constexpr std::string_view kKWinOneShotPluginName = "kippwerk-once";
inline constexpr std::string_view kKWinPressMethod = "Press";
inline constexpr std::string_view kKWinFlippedMethod = "Flipped";
// The answers to a press; anything else leaves the window alone.
inline constexpr std::string_view kKWinAnswerAbove = "above";
inline constexpr std::string_view kKWinAnswerNormal = "normal";

// The Qt key sequence of a registration; empty when Qt has no name for the key.
std::optional<std::string> KWinKeySequence(std::uint16_t modifiers, std::uint16_t virtualKey);

// One action name per combination: the system keeps the keys it once gave an
// action, so a changed combination must not reuse the old name.
std::string KWinShortcutName(std::uint32_t code);

// The script text. It flips nothing on its own: each press asks Kippwerk and
// acts on the answer, so a script left behind by a killed Kippwerk does nothing.
std::string KWinScriptText(KWinGeneration generation, const std::vector<KWinShortcut>& shortcuts,
                           const KWinCallee& callee);

// A script that asks once for the active window as soon as it runs, for the
// start switches; no shortcut.
std::string KWinOneShotScriptText(KWinGeneration generation, const KWinCallee& callee);

// The D-Bus object of a loaded script, by the id that loadScript returned.
std::string KWinScriptObjectPath(KWinGeneration generation, int id);

// The generation from KWin's support information ("KWin version: 5.27.5");
// Plasma 5 where the text names no version, as the older spelling still
// reaches the most installations.
KWinGeneration KWinGenerationFromSupportInformation(std::string_view text);

}  // namespace kippwerk
