/*
 * Creates a window that serves only to receive messages and routes them to the object that owns
 * it. The constructor registers the class if needed and passes `this` to CreateWindowExW;
 * Procedure stores that pointer in the window and finds the object through it for later messages.
 * The object must therefore stay at its address while the window lives.
 */
#include "HiddenWindow.h"

#include <system_error>

namespace kippwerk {

namespace {

void RegisterClassOnce(const wchar_t* className, WNDPROC procedure) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof(existing);
    // Registering the same name twice fails, so a second window of a class reuses the first
    // registration.
    if (GetClassInfoExW(instance, className, &existing)) return;

    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = className;
    if (!RegisterClassExW(&windowClass))
        throw std::system_error(static_cast<int>(GetLastError()), std::system_category(),
                                "RegisterClassExW");
}

}  // namespace

HiddenWindow::HiddenWindow(const wchar_t* className, const wchar_t* title, HWND parent,
                           DWORD exStyle) {
    RegisterClassOnce(className, &HiddenWindow::Procedure);
    // No WS_VISIBLE: the window is never shown.
    Handle_ = CreateWindowExW(exStyle, className, title, WS_OVERLAPPED, 0, 0, 0, 0, parent, nullptr,
                              GetModuleHandleW(nullptr), this);
    if (!Handle_)
        throw std::system_error(static_cast<int>(GetLastError()), std::system_category(),
                                "CreateWindowExW");
}

HiddenWindow::~HiddenWindow() {
    OnMessage = nullptr;  // the owner of the handler may already be gone
    // Sends its last messages through Procedure before it returns, while the object still exists.
    // Windows lets only the creating thread destroy a window.
    DestroyWindow(Handle_);
}

LRESULT CALLBACK HiddenWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Stores the pointer as early as it is available; messages before this find null and get the
    // default handling.
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<HiddenWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self && self->OnMessage) {
        // Tests whether there is a reply, not its value: a reply of 0 is still an answer.
        if (const auto reply = self->OnMessage(message, wParam, lParam)) return *reply;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace kippwerk
