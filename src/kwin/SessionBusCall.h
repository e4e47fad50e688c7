#pragma once
// One blocking method call on the session bus, as the KWin way makes them.

#include <QDBusMessage>
#include <QString>
#include <QVariantList>

namespace kippwerk {

QDBusMessage SessionBusCall(const QString& service, const QString& path, const QString& interface,
                            const QString& method, const QVariantList& arguments = {});

}  // namespace kippwerk
