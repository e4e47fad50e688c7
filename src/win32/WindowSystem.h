#pragma once
// The foreground window, its topmost band, and the confirmation sound.

#include "TopMost.h"

namespace kippwerk {

class WindowSystem : public IWindowSystem {
  public:
    WindowHandle GetForegroundWindow() override;
    // The desktop (GetDesktopWindow; the shell's: GetShellWindow, Progman,
    // WorkerW), the shell's taskbars, and
    // every window of this process are not the user's windows.
    WindowKind KindOf(WindowHandle window) override;
    bool IsTopMost(WindowHandle window) override;
    bool SetTopMost(WindowHandle window, bool topMost) override;
    void Beep(BeepKind kind) override;
};

}  // namespace kippwerk
