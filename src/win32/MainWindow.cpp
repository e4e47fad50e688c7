#include "MainWindow.h"

#include "Utf.h"

namespace kippwerk {

MainWindow::MainWindow(const std::string& title, TKippF& form, TApplication& application)
    : Window_(L"KippwerkMainWindow", Utf16(title).c_str(), nullptr, WS_EX_TOOLWINDOW),
      Form_(form),
      Application_(application) {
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
            if (wParam) Application_.Terminate();
            return 0;
        default:
            return std::nullopt;
    }
}

}  // namespace kippwerk
