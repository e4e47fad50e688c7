#pragma once
// The system's shortcut service (kglobalaccel) on the session bus, asked about
// the actions of KWin's scripts, which it keeps under KWin's component.

#include <QString>
#include <optional>
#include <vector>

#include "KWinShortcutGrant.h"

namespace kippwerk {

// The key sequences the service holds for a KWin action; none while it does
// not know the action; nullopt when it does not answer.
std::optional<std::vector<KeySequenceCodes>> KWinActionKeys(const QString& action);

// Waits until the service knows the action, then tells whether it got keys.
KWinShortcutGrant AwaitKWinActionGrant(const QString& action);

// Makes the service forget a KWin action, so that the next registration under
// that name asks for its keys afresh instead of getting the empty set it kept.
bool ForgetKWinAction(const QString& action);

}  // namespace kippwerk
