#pragma once
// ToggleTopMost: flips the always-on-top state of the foreground window.

#include <cstdint>

namespace kippwerk {

using WindowHandle = std::uintptr_t;

enum class BeepKind { Confirmation, Failure };

class IWindowSystem {
  public:
    virtual ~IWindowSystem() = default;
    // 0 when no window has the foreground.
    virtual WindowHandle GetForegroundWindow() = 0;
    virtual bool IsTopMost(WindowHandle window) = 0;
    // Moves the window into or out of the topmost band; false when refused.
    virtual bool SetTopMost(WindowHandle window, bool topMost) = 0;
    // Queues a sound and returns at once.
    virtual void Beep(BeepKind kind) = 0;
};

// No foreground window: nothing, no sound. Otherwise flips its state, then
// sounds (when `sound` is on): the confirmation, or the failure sound when the
// window refused the change.
void ToggleTopMost(IWindowSystem& windows, bool sound);

}  // namespace kippwerk
