#include "TopMost.h"

namespace kippwerk {

void ToggleTopMost(IWindowSystem& windows, bool sound) {
    const WindowHandle window = windows.GetForegroundWindow();
    if (window == 0 || windows.KindOf(window) != WindowKind::Application) return;
    const bool wanted = !windows.IsTopMost(window);
    const bool sent = windows.SetTopMost(window, wanted);
    if (!sound) return;
    // A refused or ignored flip must not sound like a successful one.
    if (!sent) {
        windows.Beep(BeepKind::Failure);
        return;
    }
    windows.WhenSettled(window, wanted, [&windows](bool reached) {
        windows.Beep(reached ? BeepKind::Confirmation : BeepKind::Failure);
    });
}

}  // namespace kippwerk
