#include "TopMost.h"

namespace kippwerk {

void ToggleTopMost(IWindowSystem& windows, bool sound) {
    const WindowHandle window = windows.GetForegroundWindow();
    if (window == 0) return;
    const bool changed = windows.SetTopMost(window, !windows.IsTopMost(window));
    // A refused flip must not sound like a successful one.
    if (sound) windows.Beep(changed ? BeepKind::Confirmation : BeepKind::Failure);
}

}  // namespace kippwerk
