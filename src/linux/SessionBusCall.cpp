/*
 * Sends method calls over the session bus and waits by means of Qt's event loop. Both later forms
 * end in one asyncCall, whose watcher hands the reply or the error to the callback. The timed
 * helpers need the loop as well: one sets a single shot, the other spins a local loop.
 */
#include "SessionBusCall.h"

#include <QDBusConnection>
#include <QDBusPendingCallWatcher>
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

void SessionBusCallLater(const QDBusMessage& call, QObject& context, int timeoutMs,
                         std::function<void(const QDBusMessage& reply)> done) {
    const QDBusPendingCall pending = QDBusConnection::sessionBus().asyncCall(call, timeoutMs);
    // Owned by the context, so that a reply after the context has gone reaches no one.
    auto* watcher = new QDBusPendingCallWatcher(pending, &context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &context,
                     [done = std::move(done)](QDBusPendingCallWatcher* finished) {
                         // Deletion waits until control is back in the event loop, so the watcher
                         // is still there for reply() below.
                         finished->deleteLater();
                         done(finished->reply());
                     });
}

void SessionBusCallLater(const BusMethod& method, const QVariantList& arguments, QObject* context,
                         std::function<void(const QDBusMessage& reply)> done) {
    auto message = QDBusMessage::createMethodCall(method.Service, method.Path, method.Interface,
                                                  method.Method);
    message.setArguments(arguments);
    SessionBusCallLater(message, *context, -1, std::move(done));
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
        // Looked at every 10 ms or so: with a timeout of 25 ms, the look at about 30 ms is the one
        // that gives up.
        if (finished() || deadline.hasExpired()) loop.quit();
    });
    look.start(std::chrono::milliseconds(10));
    // Clicks and keys are held back meanwhile, not lost.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // Asked once more, so a condition that came true at the deadline still counts.
    return finished();
}

}  // namespace kippwerk
