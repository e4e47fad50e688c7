#pragma once
// The main window: hidden and top-level (never shown, no taskbar button), so
// that the end of the session and WM_CLOSE reach it; message-only windows get neither.

#include "HiddenWindow.h"
#include "KippForm.h"

namespace kippwerk {

class MainWindow {
  public:
    MainWindow(const std::string& title, TKippF& form, TApplication& application);

    HWND Handle() const { return Window_.Handle(); }

  private:
    std::optional<LRESULT> Receive(UINT message, WPARAM wParam, LPARAM lParam);

    HiddenWindow Window_;
    TKippF& Form_;
    TApplication& Application_;
};

}  // namespace kippwerk
