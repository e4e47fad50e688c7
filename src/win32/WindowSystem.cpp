#include "WindowSystem.h"

#include "WindowsApi.h"

namespace kippwerk {

namespace {

HWND ToHwnd(WindowHandle window) {
    return reinterpret_cast<HWND>(window);
}

// None of the named sound types: the platform picks the sound for it.
constexpr UINT kConfirmationSound = 100;

}  // namespace

WindowHandle WindowSystem::GetForegroundWindow() {
    return reinterpret_cast<WindowHandle>(::GetForegroundWindow());
}

bool WindowSystem::IsTopMost(WindowHandle window) {
    return (GetWindowLongPtrW(ToHwnd(window), GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
}

bool WindowSystem::SetTopMost(WindowHandle window, bool topMost) {
    return SetWindowPos(ToHwnd(window), topMost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                        SWP_NOSIZE | SWP_NOMOVE) != 0;
}

void WindowSystem::Beep(BeepKind kind) {
    MessageBeep(kind == BeepKind::Confirmation ? kConfirmationSound : MB_ICONHAND);
}

}  // namespace kippwerk
