/*
 * Mirrors the core's menu in a native popup menu. The constructor inserts the lasting items once
 * and then follows their check marks through a callback, while each opening first removes the
 * head's old lines from the top and inserts the present ones. CommandOf gives an item the number
 * that returns in WM_COMMAND, and ItemOfCommand turns it back, so the two must change together.
 */
#include "TrayMenu.h"

#include <cwctype>
#include <set>
#include <stdexcept>

#include "Utf.h"

namespace kippwerk {

namespace {

constexpr UINT kFirstItem = static_cast<UINT>(MenuItemId::Aktiv1);
constexpr UINT kLastItem = static_cast<UINT>(MenuItemId::N4);
// The windows on top have a command each, their place in the list after this.
constexpr UINT kFirstOnTopWindow = 0x1000;
// Gives the commands 0x1000 to 0x1FFF, well inside the 16 bits that WM_COMMAND has for a menu
// command.
constexpr UINT kMaxOnTopWindows = 0x1000;

// Command 0 means "nothing chosen", so the ids start at 1.
UINT CommandOf(const TMenuItem& item) {
    // The window at Index 2 gets 0x1002, which ItemOfCommand takes back to 2.
    if (item.Id == MenuItemId::OnTopWindow)
        return kFirstOnTopWindow + static_cast<UINT>(item.Index);
    return static_cast<UINT>(item.Id) + 1;
}

// "&" in a window's title is shown, not taken as an access key.
std::wstring Escaped(const std::wstring& caption) {
    std::wstring escaped;
    for (const wchar_t c : caption) {
        if (c == L'&') escaped += L'&';
        escaped += c;
    }
    return escaped;
}

void Insert(HMENU menu, UINT position, const TMenuItem& item, const std::wstring& caption,
            HMENU submenu = nullptr) {
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    // Only fields named in the mask count: a separator has just its type and id, and its caption
    // is ignored.
    info.fMask = MIIM_FTYPE | MIIM_ID;
    info.wID = CommandOf(item);
    if (item.IsSeparator()) {
        info.fType = MFT_SEPARATOR;
    } else {
        info.fMask |= MIIM_STRING | MIIM_STATE;
        info.fType = item.RadioItem ? MFT_RADIOCHECK : MFT_STRING;
        info.fState = (item.Checked ? MFS_CHECKED : MFS_UNCHECKED) |
                      (item.Enabled ? MFS_ENABLED : MFS_GRAYED);
        // The field is not const because the structure also serves for reading menus; inserting
        // copies the text and leaves the caption alone.
        info.dwTypeData = const_cast<wchar_t*>(caption.c_str());
    }
    if (submenu) {
        info.fMask |= MIIM_SUBMENU;
        info.hSubMenu = submenu;
    }
    InsertMenuItemW(menu, position, TRUE, &info);
}

// A submenu of the head; the menu that it is put in destroys it with itself.
HMENU SubmenuOf(const TMenuItem& item) {
    HMENU submenu = CreatePopupMenu();
    // The caller then inserts the line without a submenu, as a plain item.
    if (!submenu) return nullptr;
    UINT position = 0;
    for (const TMenuItem& sub : item.SubItems)
        Insert(submenu, position++, sub, Escaped(Utf16(sub.Caption)));
    return submenu;
}

}  // namespace

// Earlier captions choose first, so the order of the list decides. "Open", "Options", "Pop" become
// "&Open", "O&ptions" and "Pop": the last finds both its letters taken and goes without a key.
std::vector<std::wstring> WithAccessKeys(const std::vector<std::wstring>& captions) {
    std::set<wchar_t> taken;
    std::vector<std::wstring> result;
    for (const auto& caption : captions) {
        std::wstring marked;
        // A separator counts as keyed from the start, so it neither gets a mark nor uses up a
        // letter.
        bool keyed = caption == L"-";
        for (const wchar_t c : caption) {
            if (c == L'&') {
                marked += L"&&";
                continue;
            }
            const auto key = static_cast<wchar_t>(std::towupper(c));
            if (!keyed && std::iswalpha(c) && !taken.contains(key)) {
                taken.insert(key);
                marked += L'&';
                keyed = true;
            }
            marked += c;
        }
        result.push_back(marked);
    }
    return result;
}

TrayMenu::TrayMenu(TPopupMenu& items) : Items_(items), Menu_(CreatePopupMenu()) {
    if (!Menu_) throw std::runtime_error("CreatePopupMenu failed");

    for (const auto& item : Items_.Items()) Captions_.push_back(Utf16(item.Caption));
    const auto marked = WithAccessKeys(Captions_);

    UINT position = 0;
    for (const auto& item : Items_.Items()) {
        if (item.RadioItem) {
            // Zero can stand for "no radio item yet" because CommandOf adds 1 to the id. The two
            // ends are the range that ShowCheck hands to CheckMenuRadioItem.
            if (!FirstRadio_) FirstRadio_ = CommandOf(item);
            LastRadio_ = CommandOf(item);
        }
        Insert(Menu_, position, item, marked[position]);
        ++position;
    }
    Items_.OnCheckChanged = [this](MenuItemId id, bool checked) { ShowCheck(id, checked); };
}

TrayMenu::~TrayMenu() {
    // The callback holds a pointer to this object, so it must go before the object does; the items
    // must therefore outlive this menu.
    Items_.OnCheckChanged = nullptr;
    DestroyMenu(Menu_);
}

void TrayMenu::DrawHead() {
    // Each deletion moves the next line up to position 0. DeleteMenu also destroys a line's
    // submenu.
    for (; HeadLines_ > 0; --HeadLines_) DeleteMenu(Menu_, 0, MF_BYPOSITION);
    const auto& head = Items_.Head();
    // Today's items keep their access keys; the head's take what is left.
    std::vector<std::wstring> captions = Captions_;
    for (const TMenuItem& item : head) captions.push_back(Utf16(item.Caption));
    const auto marked = WithAccessKeys(captions);
    for (std::size_t i = 0; i < head.size(); ++i) {
        const TMenuItem& item = head[i];
        HMENU submenu = item.SubItems.empty() ? nullptr : SubmenuOf(item);
        // The marks follow the joined list: with 9 lasting items, the head's second line takes
        // marked[10] and goes in at position 1, above those items.
        Insert(Menu_, static_cast<UINT>(HeadLines_), item, marked[Captions_.size() + i], submenu);
        ++HeadLines_;
    }
}

void TrayMenu::Show(HWND owner, POINT at) {
    DrawHead();
    TrackPopupMenu(Menu_, TPM_LEFTALIGN | TPM_RIGHTBUTTON, at.x, at.y, 0, owner, nullptr);
}

std::optional<MenuChoice> TrayMenu::ItemOfCommand(UINT command) {
    if (command >= kFirstOnTopWindow && command < kFirstOnTopWindow + kMaxOnTopWindows)
        return MenuChoice{MenuItemId::OnTopWindow, command - kFirstOnTopWindow};
    if (command < kFirstItem + 1 || command > kLastItem + 1) return std::nullopt;
    return MenuChoice{static_cast<MenuItemId>(command - 1)};
}

void TrayMenu::ShowCheck(MenuItemId id, bool checked) {
    const UINT command = CommandOf(Items_.Item(id));
    // Checking a radio item also clears the others between the two ends. Unchecking one touches
    // that item alone.
    if (checked && Items_.Item(id).RadioItem)
        CheckMenuRadioItem(Menu_, FirstRadio_, LastRadio_, command, MF_BYCOMMAND);
    else
        CheckMenuItem(Menu_, command, MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
}

}  // namespace kippwerk
