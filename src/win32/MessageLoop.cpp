#include "MessageLoop.h"

#include "WindowsApi.h"

namespace kippwerk {

void MessageLoop::PostQuit() {
    PostQuitMessage(0);
}

void MessageLoop::Run() {
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

}  // namespace kippwerk
