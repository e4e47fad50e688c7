#pragma once
// The tray icon's popup menu, drawn from the core's menu and following its
// check marks.

#include "WindowsApi.h"

#include <optional>
#include <string>
#include <vector>

#include "PopupMenu.h"

namespace kippwerk {

class TrayMenu {
  public:
    // Hooks the menu's check-mark changes until destroyed.
    explicit TrayMenu(TPopupMenu& items);
    ~TrayMenu();
    TrayMenu(const TrayMenu&) = delete;
    TrayMenu& operator=(const TrayMenu&) = delete;

    // Opens at the point with its left edge there; either mouse button
    // chooses, and the choice arrives as WM_COMMAND at the owner.
    void Show(HWND owner, POINT at) const;

    // The item of a WM_COMMAND from this menu.
    static std::optional<MenuItemId> ItemOfCommand(UINT command);

  private:
    void ShowCheck(MenuItemId id, bool checked);

    TPopupMenu& Items_;
    HMENU Menu_;
    UINT FirstRadio_ = 0;
    UINT LastRadio_ = 0;
};

// Captions with an access key each: the first letter of a caption that no
// item above it took ("&Aktiv", "A&utostart ..."); separators stay as they are.
std::vector<std::wstring> WithAccessKeys(const std::vector<std::wstring>& captions);

}  // namespace kippwerk
