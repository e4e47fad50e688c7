#pragma once
// Texts from outside (window titles, program names) as menu labels that show
// them as they are, whichever way the menu reaches the screen.

#include <QString>
#include <string>
#include <string_view>

namespace kippwerk {

enum class MenuWay {
    // Qt draws the menu itself (an XEmbed tray): "&" marks an access key.
    QtMenu,
    // Qt passes the menu to a StatusNotifierItem's host over dbusmenu, where
    // "_" marks an access key and "__" is one "_"; on the way Qt turns the
    // first "&" into "_".
    DBusMenu,
    // GNOME Shell's AppIndicator extension reads dbusmenu labels its own way:
    // it drops the first "_" that stands before another character, and keeps
    // every other "_" as it is.
    AppIndicator,
};

// How a menu that Qt passes on over dbusmenu (`dbusMenu`) or draws itself
// reaches the screen, on the desktop XDG_CURRENT_DESKTOP names: only GNOME
// Shell's extension hosts the tray on a GNOME desktop.
MenuWay MenuWayOn(bool dbusMenu, std::string_view currentDesktop);

QString LiteralLabel(const std::string& text, MenuWay way);

}  // namespace kippwerk
