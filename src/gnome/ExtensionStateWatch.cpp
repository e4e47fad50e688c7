/*
 * Subscribes to the Shell's state signal for as long as the object lives and passes on the state
 * number of Kippwerk's extension alone.
 */
#include "ExtensionStateWatch.h"

#include <QDBusConnection>

#include "GnomeExtension.h"

namespace kippwerk {
namespace {

// The Shell's extension service, and the signal it sends on each change of state.
struct StateSignal {
    QString Service = QStringLiteral("org.gnome.Shell");
    QString Path = QStringLiteral("/org/gnome/Shell");
    QString Interface = QStringLiteral("org.gnome.Shell.Extensions");
    QString Name = QStringLiteral("ExtensionStateChanged");
};
// Qt finds the slot by this text, so it must match the name and parameter types of StateChanged in
// the header.
const char* const kSlot = SLOT(StateChanged(QString, QVariantMap));

}  // namespace

ExtensionStateWatch::ExtensionStateWatch(std::function<void(double state)> changed)
    : Changed_(std::move(changed)) {
    const StateSignal state;
    Connected_ = QDBusConnection::sessionBus().connect(state.Service, state.Path, state.Interface,
                                                       state.Name, this, kSlot);
}

ExtensionStateWatch::~ExtensionStateWatch() {
    if (!Connected_) return;
    // Disconnecting needs the same values as connecting did; both take them from StateSignal.
    const StateSignal state;
    QDBusConnection::sessionBus().disconnect(state.Service, state.Path, state.Interface, state.Name,
                                             this, kSlot);
}

void ExtensionStateWatch::StateChanged(const QString& uuid, const QVariantMap& state) {
    if (uuid != QString::fromLatin1(kGnomeExtensionUuid)) return;
    bool number = false;
    // A missing or non-numeric state leaves number false, and the signal is dropped instead of
    // being reported as 0.
    const double value = state.value(QStringLiteral("state")).toDouble(&number);
    if (number && Changed_) Changed_(value);
}

}  // namespace kippwerk
