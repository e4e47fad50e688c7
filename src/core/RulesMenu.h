#pragma once
// The rules' items at the top of the tray menu: the foreground program's rule,
// and the submenu of the windows on top now.

#include <optional>
#include <string>
#include <vector>

#include "PopupMenu.h"
#include "RuleKeeper.h"
#include "WindowRules.h"

namespace kippwerk {

inline constexpr std::size_t kMaxTitleInMenu = 40;

// „Rechner“ immer im Vordergrund
std::string ProgramRuleCaption(const std::string& program);
// The window's title, cut to a readable length, with its program's name; a
// window kept there by a rule says so.
std::string OnTopCaption(const RuledWindow& window, bool ruled);

inline constexpr const char* kNoAboveLine =
    "Dieser Fenstermanager h\u00E4lt keine Fenster im Vordergrund";

// No program item without an application window in the foreground; the
// submenu lists `onTop` in order, or one greyed "(keine)"; a separator last.
// Where the window manager keeps no window on top, the program item is greyed
// and a greyed line below it says why.
std::vector<TMenuItem> RulesMenuItems(const std::optional<RuledWindow>& foreground,
                                      const std::vector<RuledWindow>& onTop,
                                      const TWindowRules& rules, bool keepsAbove = true);

}  // namespace kippwerk
