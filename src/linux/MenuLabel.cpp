#include "MenuLabel.h"

namespace kippwerk {

MenuWay MenuWayOn(bool dbusMenu, std::string_view currentDesktop) {
    if (!dbusMenu) return MenuWay::QtMenu;
    // A colon-separated list, such as "ubuntu:GNOME".
    while (!currentDesktop.empty()) {
        const auto end = currentDesktop.find(':');
        if (currentDesktop.substr(0, end) == "GNOME") return MenuWay::AppIndicator;
        if (end == std::string_view::npos) break;
        currentDesktop.remove_prefix(end + 1);
    }
    return MenuWay::DBusMenu;
}

QString LiteralLabel(const std::string& text, MenuWay way) {
    QString label = QString::fromStdString(text);
    switch (way) {
        case MenuWay::QtMenu:
            return label.replace(QLatin1Char('&'), QLatin1String("&&"));
        case MenuWay::AppIndicator:
            // Qt makes "_" of a leading "&", and the extension drops exactly
            // that one (or, before a leading "_", one of the two): every "&"
            // and "_" of the text stays as it is.
            // A text of "_" alone it shows as it is.
            if (label.count(QLatin1Char('_')) == label.size()) return label;
            return QLatin1Char('&') + label;
        case MenuWay::DBusMenu:
            break;
    }
    label.replace(QLatin1Char('_'), QLatin1String("__"));
    // Qt makes "_&" of a doubled first "&", which a host shows as "&"; every
    // later "&" it passes on as it is. (A title's "&" is then the item's access key.)
    if (const auto first = label.indexOf(QLatin1Char('&')); first >= 0)
        label.insert(first, QLatin1Char('&'));
    return label;
}

}  // namespace kippwerk
