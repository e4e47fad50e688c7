#pragma once
// The tray icon's popup menu, drawn from the core's menu and following its
// check marks; the rules' items at its top are drawn anew at each opening.

#include "WindowsApi.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "PopupMenu.h"

namespace kippwerk {

// An item chosen from the menu, and which of several of its kind.
struct MenuChoice {
    MenuItemId Item;
    std::size_t Index = 0;
};

class TrayMenu {
  public:
    // Hooks the menu's check-mark changes until destroyed.
    explicit TrayMenu(TPopupMenu& items);
    ~TrayMenu();
    TrayMenu(const TrayMenu&) = delete;
    TrayMenu& operator=(const TrayMenu&) = delete;

    // Draws the menu's head as it is now, then opens at the point with its left
    // edge there; either mouse button chooses, and the choice arrives as
    // WM_COMMAND at the owner.
    void Show(HWND owner, POINT at);

    // The item of a WM_COMMAND from this menu.
    static std::optional<MenuChoice> ItemOfCommand(UINT command);

  private:
    void ShowCheck(MenuItemId id, bool checked);
    void DrawHead();

    TPopupMenu& Items_;
    HMENU Menu_;
    UINT FirstRadio_ = 0;
    UINT LastRadio_ = 0;
    // The lines at the top that the last DrawHead put there.
    int HeadLines_ = 0;
    // The access keys of today's items, which the head's items leave to them.
    std::vector<std::wstring> Captions_;
};

// Captions with an access key each: the first letter of a caption that no
// item above it took ("&Aktiv", "A&utostart ..."); separators stay as they are.
std::vector<std::wstring> WithAccessKeys(const std::vector<std::wstring>& captions);

}  // namespace kippwerk
