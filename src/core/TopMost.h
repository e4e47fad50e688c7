#pragma once
// ToggleTopMost: flips the always-on-top state of the foreground window.

#include <cstdint>
#include <functional>
#include <optional>

namespace kippwerk {

using WindowHandle = std::uintptr_t;

enum class BeepKind { Confirmation, Failure };

// What a window is to the user: only an application window is ever flipped.
enum class WindowKind {
    Application,
    Desktop,  // the desktop behind every window
    Panel,    // a taskbar, dock or panel
    Own,      // a window of this program
};

class IWindowSystem {
  public:
    virtual ~IWindowSystem() = default;
    // 0 when no window has the foreground.
    virtual WindowHandle GetForegroundWindow() = 0;
    virtual WindowKind KindOf(WindowHandle window) = 0;
    virtual bool IsTopMost(WindowHandle window) = 0;
    // Asks for the window to move into or out of the topmost band; false when refused.
    virtual bool SetTopMost(WindowHandle window, bool topMost) = 0;
    // Calls `done` once with whether the window has reached the state asked for.
    // Where the platform's answer to SetTopMost is final, that is at once; where
    // a window manager answers later, from the event loop, without blocking it.
    virtual void WhenSettled(WindowHandle /*window*/, bool /*topMost*/,
                             std::function<void(bool reached)> done) {
        done(true);
    }
    // Queues a sound and returns at once.
    virtual void Beep(BeepKind kind) = 0;
};

// A flip that was asked for: the window and the state it was asked to take.
struct TopMostChange {
    WindowHandle Window = 0;
    bool TopMost = false;
};

// No foreground window, or one that is not an application's (the desktop, a
// panel, this program's own): nothing, no sound. Otherwise flips its state,
// then sounds (when `sound` is on): the confirmation once the change is in
// force, the failure sound when the window refused or did not take it.
// The flip when it was sent.
std::optional<TopMostChange> ToggleTopMost(IWindowSystem& windows, bool sound);

}  // namespace kippwerk
