#pragma once
// A repeating timer on a window: SetTimer posts WM_TIMER with the timer's id
// to the window, whose handler runs the tick.

#include "WindowsApi.h"

#include "Timer.h"

namespace kippwerk {

class WindowTimer : public ITimer {
  public:
    explicit WindowTimer(UINT_PTR id) : Id_(id) {}
    ~WindowTimer() override { Stop(); }
    WindowTimer(const WindowTimer&) = delete;
    WindowTimer& operator=(const WindowTimer&) = delete;

    // The window whose WM_TIMER carries the ticks; set before the first Start.
    void Attach(HWND window) { Window_ = window; }
    UINT_PTR Id() const { return Id_; }

    void Start(std::chrono::milliseconds interval) override;
    void Stop() override;

  private:
    UINT_PTR Id_;
    HWND Window_ = nullptr;
    bool Running_ = false;
};

}  // namespace kippwerk
