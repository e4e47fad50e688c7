#include "KWinScripting.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QThread>
#include <cstdlib>

#include "SessionBusCall.h"

namespace kippwerk {
namespace {

const QString kKWinService = QStringLiteral("org.kde.KWin");
const QString kScriptingPath = QStringLiteral("/Scripting");
const QString kScriptingInterface = QStringLiteral("org.kde.kwin.Scripting");
const QString kScriptInterface = QStringLiteral("org.kde.kwin.Script");
constexpr int kUnloadTimeoutMs = 5000;
constexpr int kUnloadPollMs = 50;

QDBusMessage Call(const QString& path, const QString& interface, const QString& method,
                  const QVariantList& arguments = {}) {
    return SessionBusCall(kKWinService, path, interface, method, arguments);
}

bool Failed(const QDBusMessage& reply) {
    return reply.type() != QDBusMessage::ReplyMessage;
}

}  // namespace

KWinScripting::KWinScripting() {
    const auto reply = Call(QStringLiteral("/KWin"), QStringLiteral("org.kde.KWin"),
                            QStringLiteral("supportInformation"));
    const QString text = Failed(reply) || reply.arguments().isEmpty()
                             ? QString()
                             : reply.arguments().constFirst().toString();
    Generation_ = KWinGenerationFromSupportInformation(text.toStdString());
}

std::optional<QString> KWinScripting::Load(const QString& file, const QString& pluginName) {
    if (!Unload(pluginName))
        return QStringLiteral("ein früheres Kippwerk-Skript bleibt in KWin geladen");
    const auto loaded =
        Call(kScriptingPath, kScriptingInterface, QStringLiteral("loadScript"), {file, pluginName});
    if (Failed(loaded))
        return QStringLiteral("KWin nahm das Skript nicht an: ") + loaded.errorMessage();
    const int id = loaded.arguments().value(0).toInt();
    if (id < 0) return QStringLiteral("KWin nahm das Skript nicht an");
    const auto path = QString::fromStdString(KWinScriptObjectPath(Generation_, id));
    const auto run = Call(path, kScriptInterface, QStringLiteral("run"));
    if (Failed(run))
        return QStringLiteral("KWin führte das Skript nicht aus: ") + run.errorMessage();
    return std::nullopt;
}

bool KWinScripting::Unload(const QString& pluginName) {
    const auto loaded = [&]() -> std::optional<bool> {
        const auto reply = Call(kScriptingPath, kScriptingInterface,
                                QStringLiteral("isScriptLoaded"), {pluginName});
        if (Failed(reply)) return std::nullopt;
        return reply.arguments().value(0).toBool();
    };
    const auto before = loaded();
    if (!before) return false;
    if (!*before) return true;
    Call(kScriptingPath, kScriptingInterface, QStringLiteral("unloadScript"), {pluginName});
    // KWin drops the script later; a new one of that name registered before
    // then would lose its shortcut when the old one goes.
    for (int waited = 0; waited < kUnloadTimeoutMs; waited += kUnloadPollMs) {
        const auto still = loaded();
        if (!still) return false;
        if (!*still) return true;
        QThread::msleep(kUnloadPollMs);
    }
    return false;
}

}  // namespace kippwerk
