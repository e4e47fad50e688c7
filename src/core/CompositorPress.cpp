#include "CompositorPress.h"

namespace kippwerk {

void CompositorPress::Begin(bool hasWindow, bool above, WindowHandle window) {
    HasWindow_ = hasWindow;
    Window_ = window != 0 ? window : kActiveWindow;
    Above_ = above;
    Wanted_.reset();
    SoundWanted_ = false;
}

std::string_view CompositorPress::Answer() const {
    return PressAnswer(Wanted_);
}

bool CompositorPress::SetTopMost(WindowHandle window, bool topMost) {
    if (window != Window_ || !HasWindow_) return false;
    Wanted_ = topMost;
    // The real outcome comes with the helper's report.
    return true;
}

void CompositorPress::Flipped(bool changed) {
    // A report that no press of ours asked for sounds nothing.
    if (!Wanted_) return;
    Wanted_.reset();
    if (SoundWanted_) Sound_(changed ? BeepKind::Confirmation : BeepKind::Failure);
    SoundWanted_ = false;
}

}  // namespace kippwerk
