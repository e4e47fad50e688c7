#pragma once
// The main window: hidden and top-level (never shown, no taskbar button), so
// that the end of the session and WM_CLOSE reach it; message-only windows get neither.

#include "HiddenWindow.h"
#include "KippForm.h"
#include "WindowTimer.h"

namespace kippwerk {

class MainWindow {
  public:
    // The retry timer ticks on this window.
    MainWindow(const std::string& title, TKippF& form, TApplication& application,
               WindowTimer& retryTimer);

    HWND Handle() const { return Window_.Handle(); }

  private:
    std::optional<LRESULT> Receive(UINT message, WPARAM wParam, LPARAM lParam);

    HiddenWindow Window_;
    TKippF& Form_;
    TApplication& Application_;
    WindowTimer& RetryTimer_;
};

}  // namespace kippwerk
