/*
 * Builds the rules' part of the menu afresh on each call, from the foreground window, the windows
 * on top and the rules. Nothing is kept between calls, so the ticks show the rules as they are at
 * that moment.
 */
#include "RulesMenu.h"

#include "OnTopCaptions.h"

namespace kippwerk {

std::string ProgramRuleCaption(const std::string& program) {
    return "\u201E" + program + "\u201C immer im Vordergrund";
}

std::vector<TMenuItem> RulesMenuItems(const std::optional<RuledWindow>& foreground,
                                      const std::vector<RuledWindow>& onTop,
                                      const TWindowRules& rules, bool keepsAbove) {
    std::vector<TMenuItem> items;
    if (foreground) {
        TMenuItem item{MenuItemId::ProgramRule, ProgramRuleCaption(foreground->Program)};
        item.Checkable = true;
        // Asks for a rule on the program as such, whereas the submenu's ticks come from Matches,
        // which also looks at the title.
        item.Checked = rules.HasProgramRule(foreground->Program);
        item.Enabled = keepsAbove;
        items.push_back(std::move(item));
    }
    if (!keepsAbove) {
        TMenuItem why{MenuItemId::NoAbove, kNoAboveLine};
        why.Enabled = false;
        items.push_back(std::move(why));
    }
    TMenuItem submenu{MenuItemId::OnTop, "Immer im Vordergrund"};
    if (onTop.empty()) {
        TMenuItem none{MenuItemId::OnTopNone, "(keine)"};
        none.Enabled = false;
        submenu.SubItems.push_back(std::move(none));
    } else {
        submenu.SubItems.push_back({MenuItemId::AllDown, "Alle lösen"});
        submenu.SubItems.push_back({MenuItemId::N4, "-"});
    }
    std::vector<bool> ruled;
    for (const RuledWindow& window : onTop)
        ruled.push_back(rules.Matches(window.Program, window.Title));
    // The captions, `ruled` and `onTop` run in parallel: index i means the same window in all
    // three.
    const std::vector<std::string> captions = OnTopCaptions(onTop, ruled);
    for (std::size_t i = 0; i < onTop.size(); ++i) {
        TMenuItem entry{MenuItemId::OnTopWindow, captions[i]};
        entry.Checkable = ruled[i];
        entry.Checked = ruled[i];
        // The place in `onTop`, not in the submenu: the first window has Index 0 but stands third,
        // after "Alle lösen" and the separator.
        entry.Index = i;
        submenu.SubItems.push_back(std::move(entry));
    }
    items.push_back(std::move(submenu));
    items.push_back({MenuItemId::N3, "-"});
    return items;
}

}  // namespace kippwerk
