/*
 * Runs a chain of bus calls: the extension's state, then the switch for user extensions, then the
 * request to enable. Each call is sent from the reply handler of the one before, and the earlier
 * answers travel along as captured copies. An error reply does not break the chain; it becomes an
 * empty or default value, and Decided is reached all the same.
 */
#include "GnomeExtensionSwitch.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QEventLoop>
#include <QTimer>
#include <QVariantMap>
#include <cstdlib>
#include <filesystem>

#include "GnomeShellCalls.h"
#include "SessionBusCall.h"

namespace kippwerk {
namespace {

// This holds for each call, so three unanswered ones in a row may take 30 seconds; AwaitOutcome
// has its own limit.
constexpr int kAnswerTimeoutMs = 10000;

const QString kUuid = QString::fromLatin1(kGnomeExtensionUuid);

// The state in the Shell's description of the extension; nothing for an
// empty description (an extension it does not know) or an unreadable answer.
GnomeExtensionStateBefore StateIn(const QDBusMessage& reply) {
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
    const QVariant first = reply.arguments().constFirst();
    // Qt delivers a D-Bus map still packed in a QDBusArgument; qdbus_cast below unpacks it.
    if (!first.canConvert<QDBusArgument>()) return {};
    const auto info = qdbus_cast<QVariantMap>(first.value<QDBusArgument>());
    const auto state = info.value(QStringLiteral("state"));
    if (!state.isValid()) return {};
    bool number = false;
    const double value = state.toDouble(&number);
    return number ? GnomeExtensionStateBefore(value) : std::nullopt;
}

// GNOME's switch for every user's extensions; on where the answer is unreadable
// (a Shell without the property keeps none of them off).
bool UserExtensionsOnIn(const QDBusMessage& reply) {
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return true;
    const QVariant value = reply.arguments().constFirst().value<QDBusVariant>().variant();
    // Only a real boolean false means off; an invalid or differently typed value counts as on.
    return value.metaType().id() != QMetaType::Bool || value.toBool();
}

bool FilesThere() {
    std::error_code error;
    for (const auto& folder : GnomeExtensionFolders(
             std::getenv("XDG_DATA_HOME"), std::getenv("HOME"), std::getenv("XDG_DATA_DIRS")))
        if (std::filesystem::exists(folder / "metadata.json", error)) return true;
    return false;
}

}  // namespace

void GnomeExtensionSwitch::Start() {
    if (Started_) return;
    Started_ = true;
    SessionBusCallLater(ShellExtensionsCall(QStringLiteral("GetExtensionInfo"), {kUuid}), Calls_,
                        kAnswerTimeoutMs,
                        [this](const QDBusMessage& reply) { AskUserExtensions(StateIn(reply)); });
}

void GnomeExtensionSwitch::AwaitOutcome(std::chrono::milliseconds limit) {
    if (Outcome_) return;
    QEventLoop loop;
    // The caller's handler is set aside and called from the wrapper, then put back. This happens
    // after a timeout too, so a late outcome reaches that handler and not the loop that is gone.
    auto told = std::move(OnOutcome);
    OnOutcome = [&loop, &told](GnomeExtensionOutcome outcome) {
        if (told) told(outcome);
        loop.quit();
    };
    QTimer::singleShot(limit, &loop, &QEventLoop::quit);
    loop.exec();
    OnOutcome = std::move(told);
}

// The state before must be known by now: once the extension is enabled, it could no longer show
// whether the switch changed anything.
void GnomeExtensionSwitch::AskUserExtensions(const GnomeExtensionStateBefore& before) {
    SessionBusCallLater(
        ShellExtensionsProperty(QStringLiteral("UserExtensionsEnabled")), Calls_, kAnswerTimeoutMs,
        [this, before](const QDBusMessage& reply) { Enable(before, UserExtensionsOnIn(reply)); });
}

void GnomeExtensionSwitch::Enable(const GnomeExtensionStateBefore& before, bool userExtensionsOn) {
    SessionBusCallLater(
        ShellExtensionsCall(QStringLiteral("EnableExtension"), {kUuid}), Calls_, kAnswerTimeoutMs,
        [this, before, userExtensionsOn](const QDBusMessage& reply) {
            // Stays empty for an error or an empty reply, which is not the same as a false from
            // the Shell. Only that false leads to a look at the disk; otherwise filesThere is
            // simply true.
            std::optional<bool> enabled;
            if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
                enabled = reply.arguments().constFirst().toBool();
            // Only a refusal sends Kippwerk looking for the files.
            const bool filesThere = !enabled || *enabled || FilesThere();
            Decided(GnomeExtensionOutcomeOf(before, enabled, userExtensionsOn, filesThere));
        });
}

void GnomeExtensionSwitch::Decided(GnomeExtensionOutcome outcome) {
    // Stored before the handler runs, so that the handler can already read Outcome().
    Outcome_ = outcome;
    if (OnOutcome) OnOutcome(outcome);
}

}  // namespace kippwerk
