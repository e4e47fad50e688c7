/*
 * Holds the fixed tray items in display order and changes their check marks, reporting each real
 * change to the listener so that the drawn menu stays in step.
 */
#include "PopupMenu.h"

#include <stdexcept>

namespace kippwerk {

TPopupMenu::TPopupMenu()
    : Items_{
          {MenuItemId::Aktiv1, "Aktiv", false, true},
          {MenuItemId::Sound1, "Sound", false, true},
          {MenuItemId::N2, "-"},
          {MenuItemId::Autostart0, "Kein Autostart", true},
          {MenuItemId::Autostart1, "Autostart für aktuellen Benutzer", true},
          {MenuItemId::Autostart2, "Autostart für alle Benutzer", true},
          {MenuItemId::N1, "-"},
          {MenuItemId::Kippwerkbeenden1, "Kippwerk beenden"},
      } {}

const TMenuItem& TPopupMenu::Item(MenuItemId id) const {
    for (const TMenuItem& item : Items_)
        if (item.Id == id) return item;
    throw std::out_of_range("no such menu item");
}

TMenuItem& TPopupMenu::Find(MenuItemId id) {
    for (TMenuItem& item : Items_)
        if (item.Id == id) return item;
    // Head() is not searched, so the id of an item found only there ends here too.
    throw std::out_of_range("no such menu item");
}

void TPopupMenu::Mark(TMenuItem& item, bool checked) {
    if (item.Checked == checked) return;
    item.Checked = checked;
    if (OnCheckChanged) OnCheckChanged(item.Id, checked);
}

void TPopupMenu::SetChecked(MenuItemId id, bool checked) {
    TMenuItem& item = Find(id);
    if (item.Checked == checked) return;
    // With Autostart0 checked, checking Autostart2 first reports Autostart0 as off, then
    // Autostart2 as on. Unchecking a radio item touches no other, so the group may be left with
    // none checked.
    if (item.RadioItem && checked) {
        for (TMenuItem& other : Items_)
            if (other.RadioItem && other.Id != id) Mark(other, false);
    }
    Mark(item, checked);
}

}  // namespace kippwerk
