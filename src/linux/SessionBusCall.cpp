#include "SessionBusCall.h"

#include <QDBusConnection>
#include <QDBusPendingCallWatcher>

namespace kippwerk {

QDBusMessage SessionBusCall(const QString& service, const QString& path, const QString& interface,
                            const QString& method, const QVariantList& arguments) {
    auto message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    return QDBusConnection::sessionBus().call(message);
}

void SessionBusCallLater(const QDBusMessage& call, QObject& context, int timeoutMs,
                         std::function<void(const QDBusMessage& reply)> done) {
    const QDBusPendingCall pending = QDBusConnection::sessionBus().asyncCall(call, timeoutMs);
    // Owned by the context, so that a reply after the context has gone reaches no one.
    auto* watcher = new QDBusPendingCallWatcher(pending, &context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &context,
                     [done = std::move(done)](QDBusPendingCallWatcher* finished) {
                         finished->deleteLater();
                         done(finished->reply());
                     });
}

}  // namespace kippwerk
