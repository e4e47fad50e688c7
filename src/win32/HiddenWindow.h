#pragma once
// A window that is never shown, owned for its lifetime, whose messages go to a
// handler; what the handler leaves unanswered goes to DefWindowProcW.

#include "WindowsApi.h"

#include <functional>
#include <optional>

namespace kippwerk {

class HiddenWindow {
  public:
    // A reply, or nothing for the default handling.
    using Handler = std::function<std::optional<LRESULT>(UINT, WPARAM, LPARAM)>;

    // parent HWND_MESSAGE makes a message-only window, nullptr a top-level one.
    HiddenWindow(const wchar_t* className, const wchar_t* title, HWND parent, DWORD exStyle);
    ~HiddenWindow();
    HiddenWindow(const HiddenWindow&) = delete;
    HiddenWindow& operator=(const HiddenWindow&) = delete;

    HWND Handle() const { return Handle_; }

    // Set after construction; messages sent while it is empty get the default handling.
    Handler OnMessage;

  private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    HWND Handle_ = nullptr;
};

}  // namespace kippwerk
