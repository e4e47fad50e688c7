/*
 * Turns the bus's notices that the org.kde.KWin name lost or gained its owner into the two
 * callbacks. The watcher is also the context of both connections, so they end with it.
 */
#include "KWinRestartWatch.h"

#include <QDBusConnection>

namespace kippwerk {

KWinRestartWatch::KWinRestartWatch(std::function<void()> gone, std::function<void()> back)
    : Watcher_(
          QStringLiteral("org.kde.KWin"), QDBusConnection::sessionBus(),
          QDBusServiceWatcher::WatchForRegistration | QDBusServiceWatcher::WatchForUnregistration) {
    QObject::connect(&Watcher_, &QDBusServiceWatcher::serviceUnregistered, &Watcher_,
                     [gone = std::move(gone)] { gone(); });
    QObject::connect(&Watcher_, &QDBusServiceWatcher::serviceRegistered, &Watcher_,
                     [back = std::move(back)] { back(); });
}

}  // namespace kippwerk
