#pragma once
// Waits, inside the event loop, for the window manager to answer a request to
// change a window's "above" state: the answer is in when the window's
// _NET_WM_STATE shows the change. A window manager that does not list
// _NET_WM_STATE_ABOVE in _NET_SUPPORTED will never answer; a window whose
// state has not changed after a short wait did not take the change.

#include <xcb/xcb.h>

#include <chrono>
#include <functional>
#include <list>
#include <optional>

#include "Timer.h"
#include "XConnection.h"

namespace kippwerk {

class AboveStateWatch {
  public:
    // How long a window manager may take to change the state.
    static constexpr std::chrono::milliseconds kPatience{1000};

    explicit AboveStateWatch(XConnection& x);
    ~AboveStateWatch();
    AboveStateWatch(const AboveStateWatch&) = delete;
    AboveStateWatch& operator=(const AboveStateWatch&) = delete;

    // Calls `done` once, from the event loop, with whether the window's state
    // became `above` in time.
    void Start(xcb_window_t window, bool above, std::function<void(bool reached)> done);

    // Waits until every watch has ended, without an event loop.
    void Finish();

    // Inside an event loop, the timer's ticks call Poll while a watch runs.
    void AttachPollTimer(ITimer& timer) { PollTimer_ = &timer; }
    void Poll();

  private:
    struct Watch {
        xcb_window_t Window = XCB_WINDOW_NONE;
        bool Above = false;
        std::function<void(bool)> Done;
        std::chrono::steady_clock::time_point Deadline;
        std::chrono::steady_clock::time_point Asked;
        std::optional<unsigned int> SupportedRequest;
        std::optional<unsigned int> StateRequest;
        bool Supported = false;
        bool Reached = false;
    };

    // True when the watch has its answer (and `done` has been called).
    bool Step(Watch& watch);
    unsigned int RequestState(xcb_window_t window);
    void Discard(const Watch& watch);

    XConnection& X_;
    std::list<Watch> Watches_;
    ITimer* PollTimer_ = nullptr;
    bool Polling_ = false;
};

}  // namespace kippwerk
