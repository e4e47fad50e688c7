/*
 * Collects the facts about the session and leaves the decision to WayOfSession; without a Wayland
 * display the bus is not asked at all.
 */
#include "WayChoice.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QString>

namespace kippwerk {

Way ChooseWay() {
    SessionFacts facts{.Wayland = WaylandSession()};
    auto* bus = facts.Wayland ? QDBusConnection::sessionBus().interface() : nullptr;
    if (bus != nullptr) {
        const auto owned = [bus](const char* name) {
            // A failed query reads as false, as if nobody owned the name.
            return bus->isServiceRegistered(QString::fromLatin1(name)).value();
        };
        facts.KWin = owned("org.kde.KWin");
        facts.GnomeShell = owned("org.gnome.Shell");
    }
    return WayOfSession(facts);
}

}  // namespace kippwerk
