#include "MenuHead.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace kippwerk {
namespace {

bool IsSubmenu(const TMenuItem& item) {
    return !item.SubItems.empty();
}

// One item as drawn, to tell whether anything changed since.
void Describe(std::string& drawn, const TMenuItem& item) {
    drawn += item.Caption + '\x1f' + (item.IsSeparator() ? 's' : 'i') +
             (item.Checkable ? 'c' : '-') + (item.Checked ? 'x' : '-') +
             (item.Enabled ? 'e' : '-') + std::to_string(static_cast<int>(item.Id)) + '.' +
             std::to_string(item.Index) + '\x1e';
}

std::string SubItemsDrawn(const TMenuItem& item) {
    std::string drawn;
    for (const TMenuItem& subItem : item.SubItems) Describe(drawn, subItem);
    return drawn;
}

// Unchanged values are no change to Qt, and so none reported to a tray host.
void Mirror(QAction& action, const TMenuItem& item) {
    action.setCheckable(item.Checkable);
    action.setChecked(item.Checked);
    action.setEnabled(item.Enabled);
}

}  // namespace

MenuHead::MenuHead(QMenu& menu, MenuWay way, Click click)
    : Menu_(menu), Way_(way), Click_(std::move(click)) {}

// A separator's caption would be drawn beside its line.
QString MenuHead::Text(const TMenuItem& item) const {
    return item.IsSeparator() ? QString() : LiteralLabel(item.Caption, Way_);
}

void MenuHead::Show(const std::vector<TMenuItem>& head) {
    std::string drawn;
    for (const TMenuItem& item : head) {
        Describe(drawn, item);
        drawn += '\x1d' + SubItemsDrawn(item) + '\x1c';
    }
    if (drawn == Drawn_) return;
    Drawn_ = std::move(drawn);

    // Each item takes the next slot made for its kind; the slots passed over
    // and those left at the end are hidden.
    std::size_t next = 0;
    for (const TMenuItem& item : head) {
        const auto fits = [&item](const Slot& slot) {
            return slot.Id == item.Id && slot.Separator == item.IsSeparator() &&
                   (slot.Submenu != nullptr) == IsSubmenu(item);
        };
        const auto found =
            std::find_if(Slots_.begin() + static_cast<std::ptrdiff_t>(next), Slots_.end(), fits);
        if (found == Slots_.end()) {
            // Drawn before it goes in, so that a tray host learns it whole.
            Slot slot = MakeSlot(item);
            Update(slot, item);
            Menu_.insertAction(Menu_.actions().value(static_cast<qsizetype>(next)), slot.InMenu());
            Slots_.insert(Slots_.begin() + static_cast<std::ptrdiff_t>(next), std::move(slot));
        } else {
            const auto at = static_cast<std::size_t>(std::distance(Slots_.begin(), found));
            for (; next < at; ++next) Slots_[next].InMenu()->setVisible(false);
            Update(*found, item);
        }
        ++next;
    }
    for (; next < Slots_.size(); ++next) Slots_[next].InMenu()->setVisible(false);
}

MenuHead::Slot MenuHead::MakeSlot(const TMenuItem& item) const {
    Slot slot;
    slot.Id = item.Id;
    slot.Separator = item.IsSeparator();
    if (IsSubmenu(item)) {
        slot.Submenu = std::make_unique<QMenu>();
    } else {
        slot.Action = std::make_unique<QAction>();
        slot.Action->setSeparator(slot.Separator);
    }
    return slot;
}

void MenuHead::Update(Slot& slot, const TMenuItem& item) {
    QAction& action = *slot.InMenu();
    action.setText(Text(item));
    Mirror(action, item);
    action.setVisible(true);
    if (!slot.Submenu) {
        if (slot.Separator) return;
        // The same item may stand for another index now.
        QObject::disconnect(slot.Clicked);
        slot.Clicked = Connect(action, item);
        return;
    }
    std::string subDrawn = SubItemsDrawn(item);
    if (subDrawn == slot.SubDrawn) return;
    slot.SubDrawn = std::move(subDrawn);
    slot.SubActions.clear();
    for (const TMenuItem& subItem : item.SubItems) {
        slot.SubActions.push_back(SubAction(subItem));
        slot.Submenu->addAction(slot.SubActions.back().get());
    }
}

std::unique_ptr<QAction> MenuHead::SubAction(const TMenuItem& item) {
    auto action = std::make_unique<QAction>(Text(item));
    action->setSeparator(item.IsSeparator());
    Mirror(*action, item);
    if (!item.IsSeparator()) Connect(*action, item);
    return action;
}

QMetaObject::Connection MenuHead::Connect(QAction& action, const TMenuItem& item) {
    const MenuItemId id = item.Id;
    const std::size_t index = item.Index;
    return QObject::connect(&action, &QAction::triggered, &Menu_, [this, id, index] {
        Drawn_.reset();
        Click_(id, index);
    });
}

}  // namespace kippwerk
