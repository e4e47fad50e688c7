/*
 * Opens a real top-level window and records what is asked of it. Procedure finds its object
 * through the window's user data and counts topmost requests and hotkey messages, which the
 * accessors then report. Messages from other programs reach it only while the creating thread
 * retrieves messages.
 */
#include "TargetWindow.h"

#include "Desktop.h"

namespace e2e {

namespace {
constexpr const wchar_t* kClass = L"KippwerkDriverTarget";
constexpr int kHotKeyId = 1;
}  // namespace

TargetWindow::TargetWindow() {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = Procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszClassName = kClass;
    // The result goes unchecked: for a second object the class already exists, and creation simply
    // uses it.
    RegisterClassExW(&windowClass);
    Handle_ =
        CreateWindowExW(0, kClass, L"Kippwerk test target", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 120,
                        120, 400, 250, nullptr, nullptr, GetModuleHandleW(nullptr), this);
    Check(Handle_ != nullptr, "the target window could not be created");
    Pump();
}

TargetWindow::~TargetWindow() {
    if (HotKeyHeld_) UnregisterHotKey(Handle_, kHotKeyId);
    // DestroyWindow works only on the thread that created the window, so the object must be
    // destroyed there.
    DestroyWindow(Handle_);
}

bool TargetWindow::TopMost() const {
    return (GetWindowLongPtrW(Handle_, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
}

void TargetWindow::ToForeground() {
    SetForegroundWindow(Handle_);
    Check(WaitFor([this] { return GetForegroundWindow() == Handle_; }, 10000),
          "the target window did not come to the foreground");
}

bool TargetWindow::HoldHotKey(UINT modifiers, UINT key) {
    // The old combination is released first, so a refused registration leaves none held.
    if (HotKeyHeld_) UnregisterHotKey(Handle_, kHotKeyId);
    HotKeyHeld_ = RegisterHotKey(Handle_, kHotKeyId, modifiers, key) != 0;
    return HotKeyHeld_;
}

LRESULT CALLBACK TargetWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // CreateWindowExW's last argument arrives here. Messages sent earlier find no user data, hence
    // the null checks on self below.
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<TargetWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self && message == WM_WINDOWPOSCHANGING) {
        const auto* position = reinterpret_cast<const WINDOWPOS*>(lParam);
        // With SWP_NOZORDER set, hwndInsertAfter is ignored. Requests count even when the window
        // is already in that band.
        if (!(position->flags & SWP_NOZORDER) && (position->hwndInsertAfter == HWND_TOPMOST ||
                                                  position->hwndInsertAfter == HWND_NOTOPMOST))
            ++self->Flips_;
    }
    if (self && message == WM_HOTKEY) ++self->HotKeys_;
    // Alt released after a hotkey would open this window's keyboard menu,
    // which then swallows the next click; the test target has no menu.
    if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_KEYMENU) return 0;
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace e2e
