#pragma once
// The tray menu as data: captions, order, separators, check marks and the
// radio group. The platform draws it and mirrors every change of a check mark.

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
};

struct TMenuItem {
    MenuItemId Id;
    std::string Caption;  // "-" for a separator
    bool RadioItem = false;
    bool Checked = false;
    bool IsSeparator() const { return Caption == "-"; }
};

class TPopupMenu {
  public:
    TPopupMenu();

    // Top to bottom.
    const std::vector<TMenuItem>& Items() const { return Items_; }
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
};

}  // namespace kippwerk
