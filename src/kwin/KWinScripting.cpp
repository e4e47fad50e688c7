#include "KWinScripting.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <cstdlib>

namespace kippwerk {
namespace {

const QString kKWinService = QStringLiteral("org.kde.KWin");
const QString kScriptingPath = QStringLiteral("/Scripting");
const QString kScriptingInterface = QStringLiteral("org.kde.kwin.Scripting");
const QString kScriptInterface = QStringLiteral("org.kde.kwin.Script");

QDBusMessage Call(const QString& path, const QString& interface, const QString& method,
                  const QVariantList& arguments = {}) {
    auto message = QDBusMessage::createMethodCall(kKWinService, path, interface, method);
    message.setArguments(arguments);
    return QDBusConnection::sessionBus().call(message);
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
        return QStringLiteral("an earlier Kippwerk script stays loaded in KWin");
    const auto loaded =
        Call(kScriptingPath, kScriptingInterface, QStringLiteral("loadScript"), {file, pluginName});
    if (Failed(loaded)) return QStringLiteral("KWin refused the script: ") + loaded.errorMessage();
    const int id = loaded.arguments().value(0).toInt();
    if (id < 0) return QStringLiteral("KWin refused the script");
    const auto path = QString::fromStdString(KWinScriptObjectPath(Generation_, id));
    const auto run = Call(path, kScriptInterface, QStringLiteral("run"));
    if (Failed(run)) return QStringLiteral("KWin did not run the script: ") + run.errorMessage();
    return std::nullopt;
}

bool KWinScripting::Unload(const QString& pluginName) {
    const auto isLoaded =
        Call(kScriptingPath, kScriptingInterface, QStringLiteral("isScriptLoaded"), {pluginName});
    if (Failed(isLoaded)) return false;
    if (!isLoaded.arguments().value(0).toBool()) return true;
    Call(kScriptingPath, kScriptingInterface, QStringLiteral("unloadScript"), {pluginName});
    const auto after =
        Call(kScriptingPath, kScriptingInterface, QStringLiteral("isScriptLoaded"), {pluginName});
    return !Failed(after) && !after.arguments().value(0).toBool();
}

bool KWinWaylandSession() {
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (wayland == nullptr || *wayland == '\0') return false;
    auto* bus = QDBusConnection::sessionBus().interface();
    return bus != nullptr && bus->isServiceRegistered(kKWinService).value();
}

}  // namespace kippwerk
