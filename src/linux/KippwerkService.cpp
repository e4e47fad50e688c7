#include "KippwerkService.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>

namespace kippwerk {

std::optional<std::string> KippwerkService::Register(bool ownName) {
    auto bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return "kein Sitzungsbus";
    if (!bus.registerVirtualObject(QString::fromLatin1(kKippwerkPath), this))
        return std::string("das Objekt ") + kKippwerkPath + " ist belegt";
    Registered_ = true;
    if (!ownName) return std::nullopt;
    if (!bus.registerService(QString::fromLatin1(kKippwerkService)))
        return std::string("der Busname ") + kKippwerkService + " ist belegt";
    OwnsName_ = true;
    return std::nullopt;
}

KippwerkService::~KippwerkService() {
    Unregister();
}

void KippwerkService::Unregister() {
    if (!Registered_) return;
    auto bus = QDBusConnection::sessionBus();
    bus.unregisterObject(QString::fromLatin1(kKippwerkPath));
    if (OwnsName_) bus.unregisterService(QString::fromLatin1(kKippwerkService));
    Registered_ = false;
    OwnsName_ = false;
}

QString KippwerkService::introspect(const QString&) const {
    return QStringLiteral(
               "<interface name=\"%1\">"
               "<method name=\"Press\"><arg name=\"name\" type=\"s\" direction=\"in\"/>"
               "<arg name=\"hasWindow\" type=\"b\" direction=\"in\"/>"
               "<arg name=\"above\" type=\"b\" direction=\"in\"/>"
               "<arg name=\"answer\" type=\"s\" direction=\"out\"/></method>"
               "<method name=\"Flipped\"><arg name=\"changed\" type=\"b\" direction=\"in\"/>"
               "</method></interface>")
        .arg(QString::fromLatin1(kKippwerkInterface));
}

bool KippwerkService::handleMessage(const QDBusMessage& message,
                                    const QDBusConnection& connection) {
    if (message.interface() != QString::fromLatin1(kKippwerkInterface)) return false;
    const auto arguments = message.arguments();
    const auto refuse = [&] {
        connection.send(message.createErrorReply(QDBusError::InvalidArgs,
                                                 QStringLiteral("unexpected arguments")));
        return true;
    };
    if (message.member() == QStringLiteral("Press")) {
        if (arguments.size() != 3) return refuse();
        const std::string answer = OnPress ? OnPress(arguments[0].toString().toStdString(),
                                                     arguments[1].toBool(), arguments[2].toBool())
                                           : std::string();
        connection.send(message.createReply(QString::fromStdString(answer)));
        return true;
    }
    if (message.member() == QStringLiteral("Flipped")) {
        if (arguments.size() != 1) return refuse();
        if (OnFlipped) OnFlipped(arguments[0].toBool());
        connection.send(message.createReply());
        return true;
    }
    return false;
}

}  // namespace kippwerk
