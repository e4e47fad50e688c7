/*
 * Polls the shortcut service through callbacks until the fate of a registration is known. A round
 * asks for the action's key sequences and, where one lists a key, asks whether the action holds
 * it; an empty list leads to a wait and another round. One shared GrantWait carries the callbacks
 * and the remaining count between rounds, so it lives as long as a pending callback refers to it.
 */
#include "KWinShortcutGrant.h"

#include <algorithm>
#include <memory>

namespace kippwerk {

std::optional<int> KWinShortcutFirstKey(const std::vector<KeySequenceCodes>& sequences) {
    // A sequence's first key decides: the service pads every sequence with zeros.
    const auto held = std::ranges::find_if(
        sequences, [](const KeySequenceCodes& keys) { return !keys.empty() && keys.front() != 0; });
    if (held == sequences.end()) return std::nullopt;
    return held->front();
}

std::optional<KWinShortcutGrant> KWinShortcutGrantOf(
    const std::vector<KeySequenceCodes>& sequences) {
    if (sequences.empty()) return std::nullopt;
    return KWinShortcutFirstKey(sequences) ? KWinShortcutGrant::Granted : KWinShortcutGrant::Taken;
}

namespace {

struct GrantWait {
    std::function<void(std::function<void(KeySequencesReport)>)> KeysOf;
    std::function<void(int, std::function<void(KeyHolderReport)>)> HoldsKey;
    std::function<void(std::function<void()>)> Wait;
    int AttemptsLeft;
    std::function<void(KWinShortcutGrant)> Done;
};

void Ask(std::shared_ptr<GrantWait> state) {
    // Counted before the question: with 1 attempt, an empty list finds 0 left and ends as
    // Unregistered without a wait.
    --state->AttemptsLeft;
    auto keysOf = state->KeysOf;
    keysOf([state](KeySequencesReport sequences) {
        if (!sequences) return state->Done(KWinShortcutGrant::Unanswered);
        if (const auto key = KWinShortcutFirstKey(*sequences)) {
            // The local copy stays valid for the whole call, even if the callback that owns
            // `state` is destroyed meanwhile.
            auto holdsKey = state->HoldsKey;
            return holdsKey(*key, [state](KeyHolderReport holds) {
                if (!holds) return state->Done(KWinShortcutGrant::Unanswered);
                state->Done(*holds ? KWinShortcutGrant::Granted : KWinShortcutGrant::Taken);
            });
        }
        // No key was found above, so this gives Taken for a list such as {{0,0,0,0}} and nullopt
        // for an empty one.
        if (const auto grant = KWinShortcutGrantOf(*sequences)) return state->Done(*grant);
        if (state->AttemptsLeft <= 0) return state->Done(KWinShortcutGrant::Unregistered);
        auto wait = state->Wait;
        wait([state] { Ask(state); });
    });
}

}  // namespace

void AwaitKWinShortcutGrant(
    std::function<void(std::function<void(KeySequencesReport)>)> keysOf,
    std::function<void(int key, std::function<void(KeyHolderReport)>)> holdsKey,
    std::function<void(std::function<void()>)> wait, int attempts,
    std::function<void(KWinShortcutGrant)> done) {
    if (attempts <= 0) return done(KWinShortcutGrant::Unregistered);
    Ask(std::make_shared<GrantWait>(GrantWait{std::move(keysOf), std::move(holdsKey),
                                              std::move(wait), attempts, std::move(done)}));
}

}  // namespace kippwerk
