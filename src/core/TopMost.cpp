/*
 * Asks the window system for the opposite of the foreground window's present state and returns
 * that request, while the sound waits for the outcome.
 */
#include "TopMost.h"

namespace kippwerk {

std::optional<TopMostChange> ToggleTopMost(IWindowSystem& windows, bool sound) {
    const WindowHandle window = windows.GetForegroundWindow();
    if (window == 0 || windows.KindOf(window) != WindowKind::Application) return std::nullopt;
    const bool wanted = !windows.IsTopMost(window);
    const bool sent = windows.SetTopMost(window, wanted);
    const std::optional<TopMostChange> change =
        sent ? std::optional<TopMostChange>(TopMostChange{window, wanted}) : std::nullopt;
    if (!sound) return change;
    // A refused or ignored flip must not sound like a successful one.
    if (!sent) {
        windows.Beep(BeepKind::Failure);
        return change;
    }
    // The callback may run after this function has returned, so `windows` must still exist then;
    // the returned change does not wait for it.
    windows.WhenSettled(window, wanted, [&windows](bool reached) {
        windows.Beep(reached ? BeepKind::Confirmation : BeepKind::Failure);
    });
    return change;
}

}  // namespace kippwerk
