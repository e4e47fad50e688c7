#include "ShortcutService.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QStringList>
#include <chrono>

#include "SessionBusCall.h"

namespace kippwerk {
namespace {

using namespace std::chrono_literals;

const QString kService = QStringLiteral("org.kde.kglobalaccel");
const QString kPath = QStringLiteral("/kglobalaccel");
const QString kInterface = QStringLiteral("org.kde.KGlobalAccel");
const QString kKWinComponent = QStringLiteral("kwin");
// KWin's script runs, and registers its shortcuts, before the call to run it
// returns; the wait is for a busy machine.
constexpr int kAttempts = 50;
constexpr auto kPoll = 100ms;

BusMethod Method(const char* name) {
    return {kService, kPath, kInterface, QString::fromLatin1(name)};
}

// The key sequences in the service's answer; none while it does not know the
// action; nullopt when it did not answer.
KeySequencesReport KeysOf(const QDBusMessage& reply) {
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    const auto argument = reply.arguments().constFirst().value<QDBusArgument>();
    if (argument.currentSignature() != QStringLiteral("a(ai)")) return std::nullopt;
    std::vector<KeySequenceCodes> sequences;
    argument.beginArray();
    while (!argument.atEnd()) {
        QList<int> keys;
        argument.beginStructure();
        argument >> keys;
        argument.endStructure();
        sequences.emplace_back(keys.begin(), keys.end());
    }
    argument.endArray();
    return sequences;
}

// Whether the service's answer to "action" (the holder of a key: component,
// action, then their names for people) names the action.
KeyHolderReport NamesAction(const QDBusMessage& reply, const QString& action) {
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    const QStringList holder = reply.arguments().constFirst().toStringList();
    return holder.size() >= 2 && holder[0] == kKWinComponent && holder[1] == action;
}

}  // namespace

void AwaitKWinActionGrant(const QString& action, QObject* context,
                          std::function<void(KWinShortcutGrant)> done) {
    // The action's id: component and action, then their names for people, which do not count here.
    const QStringList id{kKWinComponent, action, QString(), QString()};
    AwaitKWinShortcutGrant(
        [id, context](std::function<void(KeySequencesReport)> answer) {
            SessionBusCallLater(
                Method("shortcutKeys"), {id}, context,
                [answer = std::move(answer)](const QDBusMessage& reply) { answer(KeysOf(reply)); });
        },
        [action, context](int key, std::function<void(KeyHolderReport)> answer) {
            SessionBusCallLater(Method("action"), {key}, context,
                                [action, answer = std::move(answer)](const QDBusMessage& reply) {
                                    answer(NamesAction(reply, action));
                                });
        },
        [context](std::function<void()> goOn) { After(kPoll, context, std::move(goOn)); },
        kAttempts, std::move(done));
}

void ForgetKWinAction(const QString& action, QObject* context, std::function<void()> done) {
    SessionBusCallLater(Method("unregister"), {kKWinComponent, action}, context,
                        [done = std::move(done)](const QDBusMessage&) { done(); });
}

}  // namespace kippwerk
