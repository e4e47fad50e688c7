#include "CompositorPress.h"

namespace kippwerk {

void CompositorPress::Begin(bool hasWindow, bool above, WindowHandle window) {
    HasWindow_ = hasWindow;
    Window_ = window != 0 ? window : kActiveWindow;
    Above_ = above;
    Wanted_ = Wanted::Nothing;
    SoundWanted_ = false;
}

std::string_view CompositorPress::Answer() const {
    switch (Wanted_) {
        case Wanted::Above:
            return kPressAnswerAbove;
        case Wanted::Normal:
            return kPressAnswerNormal;
        case Wanted::Nothing:
            break;
    }
    return {};
}

bool CompositorPress::SetTopMost(WindowHandle window, bool topMost) {
    if (window != Window_ || !HasWindow_) return false;
    Wanted_ = topMost ? Wanted::Above : Wanted::Normal;
    // The real outcome comes with the helper's report.
    return true;
}

void CompositorPress::Flipped(bool changed) {
    // A report that no press of ours asked for sounds nothing.
    if (Wanted_ == Wanted::Nothing) return;
    Wanted_ = Wanted::Nothing;
    if (SoundWanted_) Sound_(changed ? BeepKind::Confirmation : BeepKind::Failure);
    SoundWanted_ = false;
}

}  // namespace kippwerk
