#pragma once
// The KWin script through which Kippwerk gets its hotkey and flips keep-above
// on a Plasma Wayland session, in the spellings of both Plasma generations.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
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

// What one loaded script does; a script may do any of it.
struct KWinScriptJob {
    // The shortcuts to register; each press asks Kippwerk.
    std::vector<KWinShortcut> Shortcuts;
    // Asks Kippwerk once for the active window as soon as it runs (a start switch's flip).
    bool AskAtOnce = false;
    // Tells Kippwerk of every application window there is, then follows them:
    // added, closed, activated, their titles and keep-above states.
    bool ReportWindows = false;
    // Keep-above states to give windows at once, by their ids: [id, above].
    std::vector<std::pair<std::string, bool>> Changes;
};

inline constexpr std::string_view kKWinScriptPluginName = "kippwerk";
inline constexpr std::string_view kKWinOneShotPluginName = "kippwerk-once";
inline constexpr std::string_view kKWinWindowsPluginName = "kippwerk-windows";
inline constexpr std::string_view kKWinChangesPluginName = "kippwerk-changes";
inline constexpr std::string_view kKWinPressMethod = "Press";
inline constexpr std::string_view kKWinFlippedMethod = "Flipped";

// The Qt key sequence of a registration; empty when Qt has no name for the key.
std::optional<std::string> KWinKeySequence(std::uint16_t modifiers, std::uint16_t virtualKey);

// One action name per combination: the system keeps the keys it once gave an
// action, so a changed combination must not reuse the old name.
std::string KWinShortcutName(std::uint32_t code);

// The prelude that Kippwerk's KWin script (a JavaScript file of its own)
// starts with: what differs between Plasma generations, where Kippwerk is on
// the bus, and the script's job.
std::string KWinScriptPrelude(KWinGeneration generation, const KWinScriptJob& job,
                              const KWinCallee& callee);
std::string KWinScriptPrelude(KWinGeneration generation, const std::vector<KWinShortcut>& shortcuts,
                              const KWinCallee& callee, bool askAtOnce);

// The D-Bus object of a loaded script, by the id that loadScript returned.
std::string KWinScriptObjectPath(KWinGeneration generation, int id);
// The object under which those of the loaded scripts are.
std::string KWinScriptsParentPath(KWinGeneration generation);
// Whether the introspection of that parent already lists the object of the
// script with that id. KWin numbers a new script by the count of scripts
// loaded: once a script before the last was unloaded, a new one can get the
// number of one still loaded, whose object then keeps the path.
bool KWinScriptObjectListed(KWinGeneration generation, std::string_view introspection, int id);

// The generation from KWin's support information ("KWin version: 5.27.5");
// Plasma 5 where the text names no version, as the older spelling still
// reaches the most installations.
KWinGeneration KWinGenerationFromSupportInformation(std::string_view text);

}  // namespace kippwerk
