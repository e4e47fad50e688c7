#include "KWinPress.h"

#include "KWinScript.h"

namespace kippwerk {

void KWinPress::Begin(bool hasWindow, bool above) {
    HasWindow_ = hasWindow;
    Above_ = above;
    Wanted_ = Wanted::Nothing;
    SoundWanted_ = false;
}

std::string_view KWinPress::Answer() const {
    switch (Wanted_) {
        case Wanted::Above:
            return kKWinAnswerAbove;
        case Wanted::Normal:
            return kKWinAnswerNormal;
        case Wanted::Nothing:
            break;
    }
    return {};
}

bool KWinPress::SetTopMost(WindowHandle window, bool topMost) {
    if (window != kActiveWindow || !HasWindow_) return false;
    Wanted_ = topMost ? Wanted::Above : Wanted::Normal;
    // The real outcome comes with the script's report.
    return true;
}

void KWinPress::Flipped(bool changed) {
    // A report that no press of ours asked for sounds nothing.
    if (Wanted_ == Wanted::Nothing) return;
    Wanted_ = Wanted::Nothing;
    if (SoundWanted_) Sound_(changed ? BeepKind::Confirmation : BeepKind::Failure);
    SoundWanted_ = false;
}

}  // namespace kippwerk
