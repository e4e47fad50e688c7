/*
 * Leads Unix signals and Qt's aboutToQuit into one Close, and has the settings saved when the
 * session manager asks for a commit.
 */
#include "SessionEnd.h"

#include <QSessionManager>

namespace kippwerk {

SessionEnd::SessionEnd(QGuiApplication& qtApplication, TApplication& application, TKippF& form)
    : Application_(application), Form_(form), Signals_([this] { Close(); }) {
    // No context object bounds these connections, so this object must exist whenever qtApplication
    // emits.
    QObject::connect(&qtApplication, &QGuiApplication::commitDataRequest,
                     [this](QSessionManager&) { Form_.SaveSettingsFile(); });
    // The autostart entry starts the program, so the session manager need not.
    QObject::connect(
        &qtApplication, &QGuiApplication::saveStateRequest,
        [](QSessionManager& manager) { manager.setRestartHint(QSessionManager::RestartNever); });
    QObject::connect(&qtApplication, &QCoreApplication::aboutToQuit, [this] { Close(); });
}

void SessionEnd::Close() {
    // One ending may come here twice, by a signal and then aboutToQuit; a requested termination
    // stops the second close.
    if (!Application_.TerminateRequested()) Form_.Close();
}

}  // namespace kippwerk
