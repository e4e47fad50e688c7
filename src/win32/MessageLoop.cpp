#include "MessageLoop.h"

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
    while (!ended()) {
        const DWORD handles = Handle_ ? 1 : 0;
        const DWORD woke = MsgWaitForMultipleObjectsEx(handles, &Handle_, INFINITE, QS_ALLINPUT,
                                                       MWMO_INPUTAVAILABLE);
        // The messages are taken after the handle's turn too: a folder that
        // changes without a pause must not starve them.
        if (handles == 1 && woke == WAIT_OBJECT_0) Handle_ = Signalled_();
        // A handle that cannot be waited on any more: the messages alone.
        if (woke == WAIT_FAILED) Handle_ = nullptr;
        while (!ended() && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) return;
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
}

}  // namespace kippwerk
