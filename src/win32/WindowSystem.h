#pragma once
// The foreground window, its topmost band, and the confirmation sound.

#include "TopMost.h"

namespace kippwerk {

class WindowSystem : public IWindowSystem {
  public:
    WindowHandle GetForegroundWindow() override;
    bool IsTopMost(WindowHandle window) override;
    bool SetTopMost(WindowHandle window, bool topMost) override;
    void Beep(BeepKind kind) override;
};

}  // namespace kippwerk
