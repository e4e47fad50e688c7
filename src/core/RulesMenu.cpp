#include "RulesMenu.h"

#include "TrayHint.h"

namespace kippwerk {

std::string ProgramRuleCaption(const std::string& program) {
    return "\u201E" + program + "\u201C immer im Vordergrund";
}

std::string OnTopCaption(const RuledWindow& window, bool ruled) {
    std::string title = window.Title.empty() ? "(ohne Titel)" : window.Title;
    // Line breaks in a title would break the menu's line.
    for (char& c : title)
        if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    const std::string cut = CutToCharacters(title, kMaxTitleInMenu);
    if (cut.size() < title.size()) title = CutToCharacters(title, kMaxTitleInMenu - 1) + "\u2026";
    return title + " \u2013 " + window.Program + (ruled ? " (per Regel)" : "");
}

std::vector<TMenuItem> RulesMenuItems(const std::optional<RuledWindow>& foreground,
                                      const std::vector<RuledWindow>& onTop,
                                      const TWindowRules& rules, bool keepsAbove) {
    std::vector<TMenuItem> items;
    if (foreground) {
        TMenuItem item{MenuItemId::ProgramRule, ProgramRuleCaption(foreground->Program)};
        item.Checkable = true;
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
    for (std::size_t i = 0; i < onTop.size(); ++i) {
        const bool ruled = rules.Matches(onTop[i].Program, onTop[i].Title);
        TMenuItem entry{MenuItemId::OnTopWindow, OnTopCaption(onTop[i], ruled)};
        entry.Checkable = ruled;
        entry.Checked = ruled;
        entry.Index = i;
        submenu.SubItems.push_back(std::move(entry));
    }
    if (onTop.empty()) {
        TMenuItem none{MenuItemId::OnTopNone, "(keine)"};
        none.Enabled = false;
        submenu.SubItems.push_back(std::move(none));
    } else {
        submenu.SubItems.push_back({MenuItemId::N4, "-"});
        submenu.SubItems.push_back({MenuItemId::AllDown, "Alle lösen"});
    }
    items.push_back(std::move(submenu));
    items.push_back({MenuItemId::N3, "-"});
    return items;
}

}  // namespace kippwerk
