#pragma once
// The calls Kippwerk makes into GNOME Shell: to Kippwerk's extension, which
// lives in the Shell and answers on the Shell's bus name, and to the Shell's
// own extension service.

#include <QDBusMessage>
#include <QString>
#include <QVariantList>

namespace kippwerk {

// A method of Kippwerk's extension: Grab, Ungrab, FlipNow.
QDBusMessage ExtensionCall(const QString& method, const QVariantList& arguments = {});

// A method of the Shell's extension service: GetExtensionInfo, EnableExtension.
QDBusMessage ShellExtensionsCall(const QString& method, const QVariantList& arguments);

// A property of the Shell's extension service: UserExtensionsEnabled.
QDBusMessage ShellExtensionsProperty(const QString& property);

}  // namespace kippwerk
