#include "GnomeExtensionSwitch.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QEventLoop>
#include <QTimer>
#include <QVariantMap>

#include "GnomeShellCalls.h"
#include "SessionBusCall.h"

namespace kippwerk {
namespace {

constexpr int kAnswerTimeoutMs = 10000;

const QString kUuid = QString::fromLatin1(kGnomeExtensionUuid);

// The state in the Shell's description of the extension; nothing for an
// empty description (an extension it does not know) or an unreadable answer.
GnomeExtensionStateBefore StateIn(const QDBusMessage& reply) {
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
    const QVariant first = reply.arguments().constFirst();
    if (!first.canConvert<QDBusArgument>()) return {};
    const auto info = qdbus_cast<QVariantMap>(first.value<QDBusArgument>());
    const auto state = info.value(QStringLiteral("state"));
    if (!state.isValid()) return {};
    bool number = false;
    const double value = state.toDouble(&number);
    return number ? GnomeExtensionStateBefore(value) : std::nullopt;
}

}  // namespace

void GnomeExtensionSwitch::Start() {
    if (Started_) return;
    Started_ = true;
    SessionBusCallLater(ShellExtensionsCall(QStringLiteral("GetExtensionInfo"), {kUuid}), Calls_,
                        kAnswerTimeoutMs,
                        [this](const QDBusMessage& reply) { Enable(StateIn(reply)); });
}

void GnomeExtensionSwitch::AwaitOutcome(std::chrono::milliseconds limit) {
    if (Outcome_) return;
    QEventLoop loop;
    auto told = std::move(OnOutcome);
    OnOutcome = [&loop, &told](GnomeExtensionOutcome outcome) {
        if (told) told(outcome);
        loop.quit();
    };
    QTimer::singleShot(limit, &loop, &QEventLoop::quit);
    loop.exec();
    OnOutcome = std::move(told);
}

void GnomeExtensionSwitch::Enable(const GnomeExtensionStateBefore& before) {
    SessionBusCallLater(
        ShellExtensionsCall(QStringLiteral("EnableExtension"), {kUuid}), Calls_, kAnswerTimeoutMs,
        [this, before](const QDBusMessage& reply) {
            std::optional<bool> enabled;
            if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
                enabled = reply.arguments().constFirst().toBool();
            Decided(GnomeExtensionOutcomeOf(before, enabled));
        });
}

void GnomeExtensionSwitch::Decided(GnomeExtensionOutcome outcome) {
    Outcome_ = outcome;
    if (OnOutcome) OnOutcome(outcome);
}

}  // namespace kippwerk
