#include "KWinShortcutGrant.h"

#include <algorithm>

namespace kippwerk {

std::optional<KWinShortcutGrant> KWinShortcutGrantOf(
    const std::vector<KeySequenceCodes>& sequences) {
    if (sequences.empty()) return std::nullopt;
    // A sequence's first key decides: the service pads every sequence with zeros.
    const bool holdsKeys = std::ranges::any_of(
        sequences, [](const KeySequenceCodes& keys) { return !keys.empty() && keys.front() != 0; });
    return holdsKeys ? KWinShortcutGrant::Granted : KWinShortcutGrant::Taken;
}

KWinShortcutGrant AwaitKWinShortcutGrant(
    const std::function<std::optional<std::vector<KeySequenceCodes>>()>& keysOf,
    const std::function<void()>& wait, int attempts) {
    for (int attempt = 0; attempt < attempts; ++attempt) {
        if (attempt > 0) wait();
        const auto sequences = keysOf();
        if (!sequences) return KWinShortcutGrant::Unanswered;
        if (const auto grant = KWinShortcutGrantOf(*sequences)) return *grant;
    }
    return KWinShortcutGrant::Unregistered;
}

}  // namespace kippwerk
