#pragma once
// The foreground window, what kind of window it is and its "always on top"
// state, through the window manager's EWMH properties and requests.

#include <xcb/xcb.h>

#include <optional>

#include "AboveStateWatch.h"
#include "ThemeSound.h"
#include "TopMost.h"
#include "XConnection.h"

namespace kippwerk {

class XWindowSystem : public IWindowSystem {
  public:
    XWindowSystem(XConnection& x, ThemeSound& sound) : X_(x), Sound_(sound), Watch_(x) {}
    ~XWindowSystem() override;
    XWindowSystem(const XWindowSystem&) = delete;
    XWindowSystem& operator=(const XWindowSystem&) = delete;

    WindowHandle GetForegroundWindow() override;
    WindowKind KindOf(WindowHandle window) override;
    bool IsTopMost(WindowHandle window) override;
    bool SetTopMost(WindowHandle window, bool topMost) override;
    void WhenSettled(WindowHandle window, bool topMost,
                     std::function<void(bool reached)> done) override;
    void Beep(BeepKind kind) override { Sound_.Play(kind); }

    // Waits until every flip's answer is in (or late): for the flip of a start
    // switch, made before any event loop runs, whose program may end at once.
    void FinishPending() { Watch_.Finish(); }

    // Inside the event loop: the timer's ticks go to PollPending while a flip
    // waits for its answer.
    void AttachPollTimer(ITimer& timer) { Watch_.AttachPollTimer(timer); }
    void PollPending() { Watch_.Poll(); }

  private:
    void DropPendingState();

    XConnection& X_;
    ThemeSound& Sound_;
    AboveStateWatch Watch_;
    // KindOf asks for the state together with the type, saving a round trip
    // before the request goes out; IsTopMost takes that answer.
    struct PendingState {
        xcb_window_t Window;
        xcb_get_property_cookie_t Cookie;
    };
    std::optional<PendingState> PendingState_;
};

}  // namespace kippwerk
