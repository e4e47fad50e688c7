/*
 * Asks the system about other programs' windows and moves them in or out of the topmost band. It
 * keeps no state, so each answer is read afresh. Handles arrive as WindowHandle and pass through
 * ToHwnd before they reach a Windows call.
 */
#include "WindowSystem.h"

#include "WindowsApi.h"

#include <string_view>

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

WindowKind WindowSystem::KindOf(WindowHandle handle) {
    const HWND window = ToHwnd(handle);
    DWORD process = 0;
    // For a handle whose window is gone the id stays 0, which is not this process, and the class
    // name below comes back empty, so the result is Application.
    GetWindowThreadProcessId(window, &process);
    if (process == GetCurrentProcessId()) return WindowKind::Own;
    if (window == GetShellWindow() || window == GetDesktopWindow()) return WindowKind::Desktop;
    wchar_t name[64]{};
    const int length = GetClassNameW(window, name, static_cast<int>(std::size(name)));
    const std::wstring_view className(name, length > 0 ? static_cast<std::size_t>(length) : 0);
    if (className == L"Progman" || className == L"WorkerW") return WindowKind::Desktop;
    if (className == L"Shell_TrayWnd" || className == L"Shell_SecondaryTrayWnd")
        return WindowKind::Panel;
    return WindowKind::Application;
}

bool WindowSystem::IsTopMost(WindowHandle window) {
    return (GetWindowLongPtrW(ToHwnd(window), GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
}

bool WindowSystem::SetTopMost(WindowHandle window, bool topMost) {
    // The two flags make the system ignore the four zeros, so the window keeps its position and
    // size.
    return SetWindowPos(ToHwnd(window), topMost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                        SWP_NOSIZE | SWP_NOMOVE) != 0;
}

void WindowSystem::Beep(BeepKind kind) {
    MessageBeep(kind == BeepKind::Confirmation ? kConfirmationSound : MB_ICONHAND);
}

}  // namespace kippwerk
