// KippwerkWindow.exe TITLE [above]: a program with one window of that title,
// topmost by its own doing when "above" is given, open until it is closed.
// The cases copy it under the name of the program they need ("Rechner.exe").

#include <windows.h>

#include <string_view>

namespace {

LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Alt released after a hotkey would open the window's keyboard menu.
    if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_KEYMENU) return 0;
    if (message == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) return 2;
    const bool above = argc > 2 && std::wstring_view(argv[2]) == L"above";
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = Procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszClassName = L"KippwerkTestWindow";
    RegisterClassExW(&windowClass);
    HWND window = CreateWindowExW(above ? WS_EX_TOPMOST : 0, windowClass.lpszClassName, argv[1],
                                  WS_OVERLAPPEDWINDOW | WS_VISIBLE, 200, 160, 360, 220, nullptr,
                                  nullptr, windowClass.hInstance, nullptr);
    if (!window) return 1;
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
