#pragma once
// Whether the system's shortcut service gave a shortcut of Kippwerk's KWin
// script its keys. The script's registerShortcut succeeds either way; when
// another program holds the keys, the action is kept with none (KWin 5 and
// 6.3) or with the keys it asked for, while the service still names the other
// program as their holder (KWin 6.7).

#include <functional>
#include <optional>
#include <vector>

namespace kippwerk {

// One key sequence as the service reports it: up to four key codes, 0 for none.
using KeySequenceCodes = std::vector<int>;

enum class KWinShortcutGrant {
    Granted,       // the action holds keys
    Taken,         // the action is known but holds none: another holds them
    Unregistered,  // the action never showed up in the service
    Unanswered,    // the service did not answer
};

// What one report of the service says of the action; nullopt while it does
// not know the action yet (the service lists no sequence at all then).
std::optional<KWinShortcutGrant> KWinShortcutGrantOf(
    const std::vector<KeySequenceCodes>& sequences);

// The key whose holder decides a grant: the first key of the first sequence
// that has one; nullopt when the action has no keys.
std::optional<int> KWinShortcutFirstKey(const std::vector<KeySequenceCodes>& sequences);

// The service's answer to one question: the action's key sequences, or
// nullopt when it did not answer.
using KeySequencesReport = std::optional<std::vector<KeySequenceCodes>>;
// Whether the service names the action as a key's holder; nullopt when it did
// not answer.
using KeyHolderReport = std::optional<bool>;

// Asks `keysOf` (which hands its report on when it has one) until the service
// knows the action, `attempts` times at most, with `wait` (which goes on when
// the time is up) between; an action that lists keys is granted only when
// `holdsKey` says it holds the first of them. `done` gets the grant. Nothing
// here blocks, so the caller's event loop keeps running while the service is
// slow.
void AwaitKWinShortcutGrant(
    std::function<void(std::function<void(KeySequencesReport)>)> keysOf,
    std::function<void(int key, std::function<void(KeyHolderReport)>)> holdsKey,
    std::function<void(std::function<void()>)> wait, int attempts,
    std::function<void(KWinShortcutGrant)> done);

}  // namespace kippwerk
