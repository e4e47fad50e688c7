#include "DesktopNotifications.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

namespace kippwerk {

void NotifyDesktop(const std::string& title, const std::string& text, MessageKind kind) {
    auto call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.Notifications"),
                                               QStringLiteral("/org/freedesktop/Notifications"),
                                               QStringLiteral("org.freedesktop.Notifications"),
                                               QStringLiteral("Notify"));
    // The desktop entry lets the desktop name the program and show its icon.
    const QVariantMap hints{{QStringLiteral("desktop-entry"), QStringLiteral("kippwerk")},
                            {QStringLiteral("urgency"), QVariant::fromValue<uchar>(1)}};
    call.setArguments({QStringLiteral("Kippwerk"), 0U,
                       kind == MessageKind::Information ? QStringLiteral("dialog-information")
                                                        : QStringLiteral("dialog-warning"),
                       QString::fromStdString(title), QString::fromStdString(text), QStringList(),
                       hints, -1});
    // No answer is waited for: the loop goes on at once.
    QDBusConnection::sessionBus().send(call);
}

}  // namespace kippwerk
