#include "ShortcutService.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QStringList>
#include <QThread>

#include "SessionBusCall.h"

namespace kippwerk {
namespace {

const QString kService = QStringLiteral("org.kde.kglobalaccel");
const QString kPath = QStringLiteral("/kglobalaccel");
const QString kInterface = QStringLiteral("org.kde.KGlobalAccel");
const QString kKWinComponent = QStringLiteral("kwin");
// KWin's script runs, and registers its shortcuts, before the call to run it
// returns; the wait is for a busy machine.
constexpr int kAttempts = 50;
constexpr int kPollMs = 100;

QDBusMessage Call(const QString& method, const QVariantList& arguments) {
    return SessionBusCall(kService, kPath, kInterface, method, arguments);
}

}  // namespace

std::optional<std::vector<KeySequenceCodes>> KWinActionKeys(const QString& action) {
    // The action's id: component and action, then their names for people, which do not count here.
    const QStringList id{kKWinComponent, action, QString(), QString()};
    const auto reply = Call(QStringLiteral("shortcutKeys"), {id});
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

KWinShortcutGrant AwaitKWinActionGrant(const QString& action) {
    return AwaitKWinShortcutGrant([&action] { return KWinActionKeys(action); },
                                  [] { QThread::msleep(kPollMs); }, kAttempts);
}

bool ForgetKWinAction(const QString& action) {
    const auto reply = Call(QStringLiteral("unregister"), {kKWinComponent, action});
    return reply.type() == QDBusMessage::ReplyMessage && reply.arguments().value(0).toBool();
}

}  // namespace kippwerk
