#pragma once
// The notification-area icon: its own hidden top-level window (message-only
// windows miss the "TaskbarCreated" broadcast), the tooltip, and the popup
// menu on a right-button press.

#include "WindowsApi.h"

#include <shellapi.h>

#include <functional>
#include <string>

#include "HiddenWindow.h"
#include "KippForm.h"
#include "TrayMenu.h"

namespace kippwerk {

class TrayIcon : public ITrayIcon {
  public:
    // Shows the icon at once with the hint as its tooltip.
    TrayIcon(HINSTANCE instance, const std::string& hint);
    // Removes the icon.
    ~TrayIcon() override;
    TrayIcon(const TrayIcon&) = delete;
    TrayIcon& operator=(const TrayIcon&) = delete;

    // Changes the tooltip at once; cut to the 127 characters that the shell takes.
    void SetHint(const std::string& hint) override;
    // A balloon beside the icon.
    void ShowMessage(const std::string& title, const std::string& text, MessageKind kind) override;

    HWND Handle() const { return Window_.Handle(); }

    // Opened on a right-button press; none while null.
    TrayMenu* PopupMenu = nullptr;
    // Before the menu is drawn, with the window that had the foreground (or null).
    std::function<void(HWND)> OnMenuOpening;
    // A chosen menu item.
    std::function<void(MenuChoice)> OnMenuClick;

  private:
    std::optional<LRESULT> Receive(UINT message, WPARAM wParam, LPARAM lParam);
    NOTIFYICONDATAW Data(UINT flags) const;
    void Add();
    void Popup();

    HiddenWindow Window_;
    HICON Icon_ = nullptr;
    std::wstring Hint_;
    UINT TaskbarCreated_;
};

}  // namespace kippwerk
