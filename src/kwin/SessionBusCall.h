#pragma once
// Method calls on the session bus, as the KWin way makes them: blocking ones
// only before the tray is up, asynchronous ones from its event loop.

#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <chrono>
#include <functional>

namespace kippwerk {

QDBusMessage SessionBusCall(const QString& service, const QString& path, const QString& interface,
                            const QString& method, const QVariantList& arguments = {});

struct BusMethod {
    QString Service;
    QString Path;
    QString Interface;
    QString Method;
};

// Sends the call and returns at once; `done` gets the reply (or the error)
// from the event loop, unless `context` is gone by then.
void SessionBusCallLater(const BusMethod& method, const QVariantList& arguments, QObject* context,
                         std::function<void(const QDBusMessage&)> done);

// Calls `goOn` from the event loop after `delay`, unless `context` is gone by then.
void After(std::chrono::milliseconds delay, QObject* context, std::function<void()> goOn);

// Runs the event loop until `finished` holds or `timeout` has passed; true
// when it holds. Only for the end of the program and the start switch, when
// no tray waits for the loop.
bool RunLoopUntil(const std::function<bool()>& finished, std::chrono::milliseconds timeout);

}  // namespace kippwerk
