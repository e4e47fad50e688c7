#include "GnomeShellCalls.h"

namespace kippwerk {
namespace {

const QString kShellService = QStringLiteral("org.gnome.Shell");

QDBusMessage ShellCall(const QString& path, const QString& interface, const QString& method,
                       const QVariantList& arguments) {
    auto message = QDBusMessage::createMethodCall(kShellService, path, interface, method);
    message.setArguments(arguments);
    return message;
}

}  // namespace

QDBusMessage ExtensionCall(const QString& method, const QVariantList& arguments) {
    return ShellCall(QStringLiteral("/org/kippwerk/Extension"),
                     QStringLiteral("org.kippwerk.Extension"), method, arguments);
}

QDBusMessage ShellExtensionsCall(const QString& method, const QVariantList& arguments) {
    return ShellCall(QStringLiteral("/org/gnome/Shell"),
                     QStringLiteral("org.gnome.Shell.Extensions"), method, arguments);
}

}  // namespace kippwerk
