/*
 * Builds D-Bus method calls addressed to GNOME Shell but sends none of them; the caller does that
 * and reads the reply. ShellCall fills in the bus name they share, and the public functions differ
 * in object path, interface and method.
 */
#include "GnomeShellCalls.h"

namespace kippwerk {
namespace {

const QString kShellService = QStringLiteral("org.gnome.Shell");
const QString kShellPath = QStringLiteral("/org/gnome/Shell");
const QString kShellExtensions = QStringLiteral("org.gnome.Shell.Extensions");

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
    return ShellCall(kShellPath, kShellExtensions, method, arguments);
}

// Get takes the name of the interface that owns the property first, then the property; its reply
// carries the value wrapped in a variant.
QDBusMessage ShellExtensionsProperty(const QString& property) {
    return ShellCall(kShellPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                     QStringLiteral("Get"), {kShellExtensions, property});
}

}  // namespace kippwerk
