#pragma once
// Method calls on the session bus: a blocking one (only before the tray is
// up), and ones whose reply comes later in the event loop, for calls that
// must never hold the loop up.

#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <chrono>
#include <functional>

namespace kippwerk {

QDBusMessage SessionBusCall(const QString& service, const QString& path, const QString& interface,
                            const QString& method, const QVariantList& arguments = {});

// Sends the call and returns at once; `done` gets the reply, or the error
// (none after `timeoutMs`), in the loop, and never once `context` is gone.
void SessionBusCallLater(const QDBusMessage& call, QObject& context, int timeoutMs,
                         std::function<void(const QDBusMessage& reply)> done);

struct BusMethod {
    QString Service;
    QString Path;
    QString Interface;
    QString Method;
};

// The same with the bus's own time limit; `context` must not be null.
void SessionBusCallLater(const BusMethod& method, const QVariantList& arguments, QObject* context,
                         std::function<void(const QDBusMessage& reply)> done);

// Calls `goOn` from the event loop after `delay`, unless `context` is gone by then.
void After(std::chrono::milliseconds delay, QObject* context, std::function<void()> goOn);

// Runs the event loop until `finished` holds or `timeout` has passed; true
// when it holds. Only for the end of the program and the start switches,
// when no tray waits for the loop.
bool RunLoopUntil(const std::function<bool()>& finished, std::chrono::milliseconds timeout);

}  // namespace kippwerk
