#pragma once
// A start switch's single flip through a compositor's helper: the helper is
// asked once, reports the active window to Kippwerk's bus object, and the
// core's toggle decides; this waits, in a loop of its own, for the outcome.

#include <chrono>
#include <functional>

#include "KippwerkService.h"
#include "TopMost.h"

namespace kippwerk {

enum class OneFlipResult { NotAsked, Done, Unanswered };

// `ask` makes the helper report the active window; false when it could not be
// asked. It may also call the function it is given, later, when the helper
// turns out not to answer. Returns once the helper reported the flip or that
// nothing was to be flipped, or after `timeout`. The service's handlers are
// its own again afterwards.
OneFlipResult FlipThroughHelper(KippwerkService& service, bool sound,
                                std::function<void(BeepKind)> beep,
                                const std::function<bool(std::function<void()> giveUp)>& ask,
                                std::chrono::milliseconds timeout);

}  // namespace kippwerk
