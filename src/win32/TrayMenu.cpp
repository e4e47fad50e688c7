#include "TrayMenu.h"

#include <cwctype>
#include <set>
#include <stdexcept>

#include "Utf.h"

namespace kippwerk {

namespace {

constexpr UINT kFirstItem = static_cast<UINT>(MenuItemId::Aktiv1);
constexpr UINT kLastItem = static_cast<UINT>(MenuItemId::Kippwerkbeenden1);

// Command 0 means "nothing chosen", so the ids start at 1.
UINT CommandOf(MenuItemId id) {
    return static_cast<UINT>(id) + 1;
}

}  // namespace

std::vector<std::wstring> WithAccessKeys(const std::vector<std::wstring>& captions) {
    std::set<wchar_t> taken;
    std::vector<std::wstring> result;
    for (const auto& caption : captions) {
        std::wstring marked;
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

    std::vector<std::wstring> captions;
    for (const auto& item : Items_.Items()) captions.push_back(Utf16(item.Caption));
    const auto marked = WithAccessKeys(captions);

    UINT position = 0;
    for (const auto& item : Items_.Items()) {
        MENUITEMINFOW info{};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_FTYPE | MIIM_ID;
        info.wID = CommandOf(item.Id);
        if (item.IsSeparator()) {
            info.fType = MFT_SEPARATOR;
        } else {
            info.fMask |= MIIM_STRING | MIIM_STATE;
            info.fType = item.RadioItem ? MFT_RADIOCHECK : MFT_STRING;
            info.fState = item.Checked ? MFS_CHECKED : MFS_UNCHECKED;
            info.dwTypeData = const_cast<wchar_t*>(marked[position].c_str());
        }
        if (item.RadioItem) {
            if (!FirstRadio_) FirstRadio_ = info.wID;
            LastRadio_ = info.wID;
        }
        InsertMenuItemW(Menu_, position++, TRUE, &info);
    }
    Items_.OnCheckChanged = [this](MenuItemId id, bool checked) { ShowCheck(id, checked); };
}

TrayMenu::~TrayMenu() {
    Items_.OnCheckChanged = nullptr;
    DestroyMenu(Menu_);
}

void TrayMenu::Show(HWND owner, POINT at) const {
    TrackPopupMenu(Menu_, TPM_LEFTALIGN | TPM_RIGHTBUTTON, at.x, at.y, 0, owner, nullptr);
}

std::optional<MenuItemId> TrayMenu::ItemOfCommand(UINT command) {
    if (command < kFirstItem + 1 || command > kLastItem + 1) return std::nullopt;
    return static_cast<MenuItemId>(command - 1);
}

void TrayMenu::ShowCheck(MenuItemId id, bool checked) {
    const UINT command = CommandOf(id);
    if (checked && Items_.Item(id).RadioItem)
        CheckMenuRadioItem(Menu_, FirstRadio_, LastRadio_, command, MF_BYCOMMAND);
    else
        CheckMenuItem(Menu_, command, MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
}

}  // namespace kippwerk
