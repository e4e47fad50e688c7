#include "WayChoice.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QString>

namespace kippwerk {

Way ChooseWay() {
    if (!WaylandSession()) return Way::X11;
    auto* bus = QDBusConnection::sessionBus().interface();
    if (bus == nullptr) return Way::X11;
    if (bus->isServiceRegistered(QStringLiteral("org.kde.KWin")).value()) return Way::KWin;
    return Way::X11;
}

}  // namespace kippwerk
