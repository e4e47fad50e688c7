#pragma once
// Texts from outside (window titles, program names) as menu labels that show
// them as they are, whichever way the menu reaches the screen.

#include <QString>
#include <string>

namespace kippwerk {

enum class MenuWay {
    // Qt draws the menu itself (an XEmbed tray): "&" marks an access key.
    QtMenu,
    // Qt passes the menu to a StatusNotifierItem's host over dbusmenu, where
    // "_" marks an access key; on the way Qt turns the first "&" into "_".
    DBusMenu,
};

QString LiteralLabel(const std::string& text, MenuWay way);

}  // namespace kippwerk
