#pragma once
// The system's shortcut service (kglobalaccel) on the session bus, asked about
// the actions of KWin's scripts, which it keeps under KWin's component. The
// calls return at once; their outcome comes from the event loop, and not at
// all when `context` is gone first.

#include <QObject>
#include <QString>
#include <functional>

#include "KWinShortcutGrant.h"

namespace kippwerk {

// Waits until the service knows the action, then tells whether it got keys.
void AwaitKWinActionGrant(const QString& action, QObject* context,
                          std::function<void(KWinShortcutGrant)> done);

// Makes the service forget a KWin action, so that the next registration under
// that name asks for its keys afresh instead of getting the empty set it kept.
void ForgetKWinAction(const QString& action, QObject* context, std::function<void()> done);

}  // namespace kippwerk
