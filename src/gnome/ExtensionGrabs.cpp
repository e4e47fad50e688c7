/*
 * Turns grab requests into calls to the Shell extension and their replies into plain callbacks;
 * only AwaitUngrabs blocks, in an event loop of its own.
 */
#include "ExtensionGrabs.h"

#include <QEventLoop>
#include <QTimer>

#include "GnomeShellCalls.h"
#include "SessionBusCall.h"

namespace kippwerk {
namespace {

// The Shell answers within milliseconds; a loaded session may take longer,
// and no answer at all counts as a refusal.
constexpr int kAnswerTimeoutMs = 10000;

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

}  // namespace

void ExtensionGrabs::Grab(const std::string& name, const std::string& accelerator,
                          std::function<void(bool granted, const std::string& error)> answered) {
    SessionBusCallLater(
        ExtensionCall(QStringLiteral("Grab"), {Text(name), Text(accelerator)}), Calls_,
        kAnswerTimeoutMs, [answered = std::move(answered)](const QDBusMessage& reply) {
            // A reply without arguments reads as false. The error stays empty here, so a plain
            // refusal can be told from a failed call, which carries a text.
            if (reply.type() == QDBusMessage::ReplyMessage)
                return answered(reply.arguments().value(0).toBool(), {});
            const QString why =
                reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage();
            answered(false, why.isEmpty() ? std::string("keine Antwort") : why.toStdString());
        });
}

// The reply is not looked at: an error ends the request just as a success does.
void ExtensionGrabs::Ungrab(const std::string& name, std::function<void()> answered) {
    SessionBusCallLater(ExtensionCall(QStringLiteral("Ungrab"), {Text(name)}), Calls_,
                        kAnswerTimeoutMs,
                        [answered = std::move(answered)](const QDBusMessage&) { answered(); });
}

void ExtensionGrabs::AwaitUngrabs(GnomeHotKeyPlatform& platform, std::chrono::milliseconds limit) {
    // With nothing pending, no answer would come to end the loop, and the whole limit would pass.
    if (platform.PendingUngrabs() == 0) return;
    QEventLoop loop;
    platform.OnUngrabsAnswered = [&loop] { loop.quit(); };
    QTimer::singleShot(limit, &loop, &QEventLoop::quit);
    loop.exec();
    // The callback refers to the local loop and must not outlive it.
    platform.OnUngrabsAnswered = nullptr;
}

}  // namespace kippwerk
