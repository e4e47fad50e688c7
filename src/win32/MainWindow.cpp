/*
 * Turns the hidden window's messages into calls on the form and the application. Receive gives a
 * result for a message it has answered and nullopt for one it leaves alone.
 */
#include "MainWindow.h"

#include "Utf.h"

namespace kippwerk {

MainWindow::MainWindow(const std::string& title, TKippF& form, TApplication& application,
                       WindowTimer& retryTimer)
    : Window_(L"KippwerkMainWindow", Utf16(title).c_str(), nullptr, WS_EX_TOOLWINDOW),
      Form_(form),
      Application_(application),
      RetryTimer_(retryTimer) {
    // The timer needs the window's handle, which exists once Window_ is constructed.
    RetryTimer_.Attach(Window_.Handle());
    Window_.OnMessage = [this](UINT message, WPARAM wParam, LPARAM lParam) {
        return Receive(message, wParam, lParam);
    };
}

std::optional<LRESULT> MainWindow::Receive(UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
        case WM_CLOSE:
            Form_.Close();
            return 0;  // the window itself stays until the program ends
        case WM_QUERYENDSESSION:
            return Form_.FormQueryEndSession();
        case WM_ENDSESSION:
            // wParam is zero when the end of the session was called off; the program then runs on.
            if (wParam) Application_.Terminate();
            return 0;
        case WM_TIMER:
            if (wParam != RetryTimer_.Id()) return std::nullopt;
            Form_.RetryTimer1Timer();
            return 0;
        default:
            return std::nullopt;
    }
}

}  // namespace kippwerk
