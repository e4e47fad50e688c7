#pragma once
// Method calls on the session bus: a blocking one, and one whose reply comes
// later in the event loop, for calls that must never hold the loop up.

#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <functional>

namespace kippwerk {

QDBusMessage SessionBusCall(const QString& service, const QString& path, const QString& interface,
                            const QString& method, const QVariantList& arguments = {});

// Sends the call and returns at once; `done` gets the reply, or the error
// (none after `timeoutMs`), in the loop, and never once `context` is gone.
void SessionBusCallLater(const QDBusMessage& call, QObject& context, int timeoutMs,
                         std::function<void(const QDBusMessage& reply)> done);

}  // namespace kippwerk
