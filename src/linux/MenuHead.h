#pragma once
// The rules' items at the top of the tray menu, above the items of today.
//
// A tray host keeps a copy of the menu and follows the changes that Qt's
// dbusmenu exporter reports. AppIndicator 66 (GNOME 50 and later) puts the
// new items of the top level in place later, in idle chunks, but moves the
// items it keeps at once: when the top loses items and gains others in one
// change, it moves the kept ones within a copy that lacks the new ones yet,
// and one that is already where it belongs goes to the foot. So the top level
// keeps every item it once had, changed in place and hidden when the head
// lacks it; only an item of a kind never drawn there before is inserted, and
// an insertion alone moves nothing. A submenu's items a host changes at once
// and in order, so they are drawn anew.

#include <QAction>
#include <QMenu>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "MenuLabel.h"
#include "PopupMenu.h"

namespace kippwerk {

class MenuHead {
  public:
    // Told the item and its index when one of the head's items is clicked.
    using Click = std::function<void(MenuItemId item, std::size_t index)>;

    // Draws into `menu`, which outlives this and reaches the screen `way`;
    // nothing until Show. The head's captions are shown as they are: they
    // hold titles and program names, and no access keys of their own.
    MenuHead(QMenu& menu, MenuWay way, Click click);
    MenuHead(const MenuHead&) = delete;
    MenuHead& operator=(const MenuHead&) = delete;

    // Shows `head` above the menu's other items; nothing when it is as drawn,
    // as items drawn anew while a tray host shows the menu would flicker there.
    void Show(const std::vector<TMenuItem>& head);

  private:
    // One item of the top level, kept once made.
    struct Slot {
        MenuItemId Id{};
        bool Separator = false;
        // A submenu stands in the menu as its menu action; another item as Action.
        std::unique_ptr<QMenu> Submenu;
        std::unique_ptr<QAction> Action;
        std::vector<std::unique_ptr<QAction>> SubActions;
        std::string SubDrawn;
        QMetaObject::Connection Clicked;

        QAction* InMenu() const { return Submenu ? Submenu->menuAction() : Action.get(); }
    };

    Slot MakeSlot(const TMenuItem& item) const;
    void Update(Slot& slot, const TMenuItem& item);
    std::unique_ptr<QAction> SubAction(const TMenuItem& item);
    QMetaObject::Connection Connect(QAction& action, const TMenuItem& item);

    QString Text(const TMenuItem& item) const;

    QMenu& Menu_;
    MenuWay Way_;
    Click Click_;
    // In the menu's order, the first of its actions.
    std::vector<Slot> Slots_;
    // What the head drawn shows; none before the first drawing and after a
    // click, as Qt flips a clicked check mark by itself.
    std::optional<std::string> Drawn_;
};

}  // namespace kippwerk
