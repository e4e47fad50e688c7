/*
 * Makes session bus calls, blocking or asynchronous, and adds a delay and a nested event loop. The
 * asynchronous call and the delay tie their callbacks to a context object; RunLoopUntil keeps
 * events flowing so that such callbacks can bring about the condition it waits for.
 */
#include "SessionBusCall.h"

#include <QDBusConnection>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

namespace kippwerk {

QDBusMessage SessionBusCall(const QString& service, const QString& path, const QString& interface,
                            const QString& method, const QVariantList& arguments) {
    auto message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    return QDBusConnection::sessionBus().call(message);
}

void SessionBusCallLater(const BusMethod& method, const QVariantList& arguments, QObject* context,
                         std::function<void(const QDBusMessage&)> done) {
    auto message = QDBusMessage::createMethodCall(method.Service, method.Path, method.Interface,
                                                  method.Method);
    message.setArguments(arguments);
    // The watcher belongs to the context: a call still open when the context
    // goes is dropped with it, and its answer reaches no one.
    auto* watcher =
        new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(message), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                     [watcher, done = std::move(done)] {
                         // The watcher is still emitting this signal, so it cannot be deleted on
                         // the spot; left alone, it would stay until the context goes.
                         watcher->deleteLater();
                         done(QDBusPendingReply<>(*watcher).reply());
                     });
}

void After(std::chrono::milliseconds delay, QObject* context, std::function<void()> goOn) {
    QTimer::singleShot(delay, context, std::move(goOn));
}

bool RunLoopUntil(const std::function<bool()>& finished, std::chrono::milliseconds timeout) {
    if (finished()) return true;
    const QDeadlineTimer deadline(timeout);
    QEventLoop loop;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (finished() || deadline.hasExpired()) loop.quit();
    });
    // The condition is polled, as nothing wakes the loop when it comes true; the return may lag by
    // some 10 ms.
    look.start(std::chrono::milliseconds(10));
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // Asked once more, so that a condition met right at the deadline still counts.
    return finished();
}

}  // namespace kippwerk
