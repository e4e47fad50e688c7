#pragma once
// An opt-in trace of the program's own share of a flip: with KIPPWERK_TRACE_FD
// naming an open file descriptor, each flip writes one line
// "trace key=<ns> sent=<ns>" (CLOCK_MONOTONIC): when the key press was taken
// from the connection, and when the request to the window manager was flushed.
// Without the variable each hook is one test of a flag.

#include <xcb/xcb.h>

#include <cstdint>

#include "TopMost.h"

namespace kippwerk {

class LatencyTrace {
  public:
    LatencyTrace();
    ~LatencyTrace();
    LatencyTrace(const LatencyTrace&) = delete;
    LatencyTrace& operator=(const LatencyTrace&) = delete;

    void EventReceived(const xcb_generic_event_t& event) {
        if (Fd_ >= 0 && (event.response_type & 0x7F) == XCB_KEY_PRESS) KeyTime_ = Now();
    }
    void RequestSent() {
        if (Fd_ >= 0) Write(Now());
    }

  private:
    static std::int64_t Now();
    void Write(std::int64_t sent);

    int Fd_ = -1;
    std::int64_t KeyTime_ = 0;
};

// The window system with the trace's second mark after each request.
class TracedWindowSystem : public IWindowSystem {
  public:
    TracedWindowSystem(IWindowSystem& windows, LatencyTrace& trace)
        : Windows_(windows), Trace_(trace) {}

    WindowHandle GetForegroundWindow() override { return Windows_.GetForegroundWindow(); }
    WindowKind KindOf(WindowHandle window) override { return Windows_.KindOf(window); }
    bool IsTopMost(WindowHandle window) override { return Windows_.IsTopMost(window); }
    bool SetTopMost(WindowHandle window, bool topMost) override {
        const bool sent = Windows_.SetTopMost(window, topMost);
        Trace_.RequestSent();
        return sent;
    }
    void WhenSettled(WindowHandle window, bool topMost,
                     std::function<void(bool reached)> done) override {
        Windows_.WhenSettled(window, topMost, std::move(done));
    }
    void Beep(BeepKind kind) override { Windows_.Beep(kind); }

  private:
    IWindowSystem& Windows_;
    LatencyTrace& Trace_;
};

}  // namespace kippwerk
