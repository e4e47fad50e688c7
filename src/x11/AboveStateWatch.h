#pragma once
// Waits, inside the event loop, for the window manager to answer a request to
// change a window's "above" state: the answer is in when the window's
// _NET_WM_STATE shows the change. A window manager that does not list
// _NET_WM_STATE_ABOVE in _NET_SUPPORTED will never answer; a window whose
// state has not changed after a short wait did not take the change.

#include <xcb/xcb.h>

#include <QTimer>
#include <chrono>
#include <functional>
#include <list>
#include <optional>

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

    // Waits until every watch has ended.
    void Finish();

  private:
    struct Watch {
        xcb_window_t Window = XCB_WINDOW_NONE;
        bool Above = false;
        std::function<void(bool)> Done;
        std::chrono::steady_clock::time_point Deadline;
        std::optional<unsigned int> SupportedRequest;
        std::optional<unsigned int> StateRequest;
        bool Supported = false;
        bool Reached = false;
    };

    void Poll();
    // True when the watch has its answer (and `done` has been called).
    bool Step(Watch& watch);
    unsigned int RequestState(xcb_window_t window);
    void Discard(const Watch& watch);

    XConnection& X_;
    std::list<Watch> Watches_;
    QTimer Timer_;
};

}  // namespace kippwerk
