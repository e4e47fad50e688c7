#pragma once
// The foreground window and its "always on top" state, through the window
// manager's EWMH properties and requests.

#include "SoundPlayer.h"
#include "TopMost.h"
#include "XConnection.h"

namespace kippwerk {

class XWindowSystem : public IWindowSystem {
  public:
    XWindowSystem(XConnection& x, SoundPlayer& sound) : X_(x), Sound_(sound) {}

    WindowHandle GetForegroundWindow() override;
    bool IsTopMost(WindowHandle window) override;
    bool SetTopMost(WindowHandle window, bool topMost) override;
    void Beep(BeepKind kind) override { Sound_.Play(kind); }

  private:
    XConnection& X_;
    SoundPlayer& Sound_;
};

}  // namespace kippwerk
