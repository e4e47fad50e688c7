#pragma once
// The tray icon and its menu: QSystemTrayIcon (a StatusNotifierItem where the
// desktop has a watcher, an XEmbed icon otherwise) with a QMenu drawn from the
// main window's menu data. On Wayland the icon is a StatusNotifierItem, made
// when a host comes, at the start or while the program runs.

#include <QDBusServiceWatcher>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "KippForm.h"
#include "MenuHead.h"

class QAction;

namespace kippwerk {

class TrayIcon : public ITrayIcon {
  public:
    TrayIcon();
    void SetHint(const std::string& hint) override;
    // Beside an X11 tray icon, Qt's own balloon; elsewhere a desktop
    // notification, as a StatusNotifierItem's host shows no messages itself.
    void ShowMessage(const std::string& title, const std::string& text, MessageKind kind) override;

    // Whether a tray host shows the icon now.
    bool HostPresent() const { return HostPresent_; }
    // Told each time a StatusNotifierItem's host comes or goes.
    std::function<void(bool present)> OnHostChanged;

    // Draws the form's menu, mirrors its check marks and shows the icon.
    // Call before FormCreate, so that the check marks set there reach the menu.
    // With `foreground`, each opening asks it for the window in the foreground
    // and draws the rules' items for it above the others.
    void Attach(TKippF& form, std::function<WindowHandle()> foreground = {});
    // Draws the rules' items for the window in the foreground now, ahead of
    // the menu's opening; nothing when they are as drawn.
    void RedrawHead(TKippF& form);
    // The same once the loop turns, once for all the calls until then (a
    // helper that starts reports many windows at once).
    void RedrawHeadSoon(TKippF& form);
    // Says `advice` on stderr when the desktop has no tray to show the icon in;
    // the program runs on without one.
    void AdviseWithoutHost(const std::string& advice) const;

  private:
    void Click(TKippF& form, MenuItemId item);
    void ShowCheckMarks(const TPopupMenu& menu);
    void MakeIcon();
    // Asks the watcher that came whether its host is there yet.
    void AskHost();
    void HostCame();
    void HostWent();
    void LogMenu(const TPopupMenu& menu) const;
    void ShowHead(const TKippF& form);

    QMenu Menu_;
    bool X11_;
    // After the menu, so that the icon lets go of it before it goes. Made
    // once there is a tray host, on Wayland.
    std::optional<QSystemTrayIcon> Icon_;
    QString Hint_;
    bool Attached_ = false;
    std::map<MenuItemId, QAction*> Actions_;
    std::function<WindowHandle()> Foreground_;
    // The rules' items, where the platform keeps rules; gone before the menu they are in.
    std::optional<MenuHead> Head_;
    bool RedrawQueued_ = false;
    bool HostPresent_ = false;
    QDBusServiceWatcher HostWatch_;
    QTimer HostRegistered_;
};

}  // namespace kippwerk
