#pragma once
// The tray menu as data: captions, order, separators, check marks and the
// radio group. The platform draws it and mirrors every change of a check mark.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace kippwerk {

enum class MenuItemId {
    Aktiv1,
    Sound1,
    N2,
    Autostart0,
    Autostart1,
    Autostart2,
    N1,
    Kippwerkbeenden1,
    // The rules' items at the top, made anew each time the menu opens.
    ProgramRule,
    OnTop,        // the submenu
    OnTopWindow,  // one per window on top; its Index is its place in the list
    OnTopNone,
    AllDown,
    NoAbove,  // a greyed line: the window manager keeps no window on top
    N3,
    N4,
};

struct TMenuItem {
    MenuItemId Id;
    std::string Caption;  // "-" for a separator
    bool RadioItem = false;
    bool Checked = false;
    // Shows a check mark box even when not checked.
    bool Checkable = false;
    bool Enabled = true;
    // Which of several items of one kind.
    std::size_t Index = 0;
    // A submenu's items.
    std::vector<TMenuItem> SubItems{};
    bool IsSeparator() const { return Caption == "-"; }
};

class TPopupMenu {
  public:
    TPopupMenu();

    // Top to bottom.
    const std::vector<TMenuItem>& Items() const { return Items_; }
    // The items above Items(), made anew when the menu opens; empty where the
    // platform keeps no rules.
    const std::vector<TMenuItem>& Head() const { return Head_; }
    void SetHead(std::vector<TMenuItem> head) { Head_ = std::move(head); }
    const TMenuItem& Item(MenuItemId id) const;
    bool Checked(MenuItemId id) const { return Item(id).Checked; }

    // Checking a radio item unchecks the other radio items; setting a mark that
    // is already set changes nothing.
    void SetChecked(MenuItemId id, bool checked);

    // Called for every check mark that changes, so that the drawn menu follows.
    std::function<void(MenuItemId, bool)> OnCheckChanged;

  private:
    TMenuItem& Find(MenuItemId id);
    void Mark(TMenuItem& item, bool checked);

    std::vector<TMenuItem> Items_;
    std::vector<TMenuItem> Head_;
};

}  // namespace kippwerk
