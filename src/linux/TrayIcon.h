#pragma once
// The tray icon and its menu: QSystemTrayIcon (a StatusNotifierItem where the
// desktop has a watcher, an XEmbed icon otherwise) with a QMenu drawn from the
// main window's menu data.

#include <QMenu>
#include <QSystemTrayIcon>
#include <map>

#include "KippForm.h"

class QAction;

namespace kippwerk {

class TrayIcon : public ITrayIcon {
  public:
    TrayIcon();
    void SetHint(const std::string& hint) override;
    void ShowMessage(const std::string& title, const std::string& text) override;

    // Draws the form's menu, mirrors its check marks and shows the icon.
    // Call before FormCreate, so that the check marks set there reach the menu.
    void Attach(TKippF& form);
    // Says `advice` on stderr when the desktop has no tray to show the icon in;
    // the program runs on without one.
    void AdviseWithoutHost(const std::string& advice) const;

  private:
    void Click(TKippF& form, MenuItemId item);
    void ShowCheckMarks(const TPopupMenu& menu);
    void LogMenu(const TPopupMenu& menu) const;

    QMenu Menu_;
    // After the menu, so that the icon lets go of it before it goes.
    QSystemTrayIcon Icon_;
    std::map<MenuItemId, QAction*> Actions_;
};

}  // namespace kippwerk
