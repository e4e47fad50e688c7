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

// „Rechner“ immer im Vordergrund
std::string ProgramRuleCaption(const std::string& program);

inline constexpr const char* kNoAboveLine =
    "Dieser Fenstermanager h\u00E4lt keine Fenster im Vordergrund";

// No program item without an application window in the foreground; the
// submenu starts with "Alle lösen" and a separator, so that it is at hand
// however long the list, then lists `onTop` in order; or it holds one greyed
// "(keine)". A separator last.
// Where the window manager keeps no window on top, the program item is greyed
// and a greyed line below it says why.
std::vector<TMenuItem> RulesMenuItems(const std::optional<RuledWindow>& foreground,
                                      const std::vector<RuledWindow>& onTop,
                                      const TWindowRules& rules, bool keepsAbove = true);

}  // namespace kippwerk
