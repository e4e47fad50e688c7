#include "MessageLoop.h"

#include "WindowsApi.h"

namespace kippwerk {

void MessageLoop::PostQuit() {
    // A request made while the tray menu is open (WM_CLOSE from an
    // uninstaller) would leave the menu on screen and the program behind it.
    EndMenu();
    PostQuitMessage(0);
}

void MessageLoop::Run(const std::function<bool()>& ended) {
    // The mark is read at every turn: a menu's modal loop may take the quit
    // message and drop it, and a lost quit must not keep the program running.
    MSG message;
    while (!ended() && GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

}  // namespace kippwerk
