#include "Desktop.h"

#include <commctrl.h>
#include <shellapi.h>

#include <optional>
#include <vector>

namespace e2e {

void Check(bool condition, const std::string& what) {
    if (!condition) throw Failure(what);
}

void Pump() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

bool WaitFor(const std::function<bool()>& condition, DWORD timeoutMs) {
    const ULONGLONG end = GetTickCount64() + timeoutMs;
    for (;;) {
        Pump();
        if (condition()) return true;
        if (GetTickCount64() >= end) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
}

namespace {

INPUT Key(WORD virtualKey, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = virtualKey;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    return input;
}

void Send(std::vector<INPUT> inputs) {
    const UINT sent = SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    Check(sent == inputs.size(), "SendInput refused the input");
}

// Lets the programs take in the keys; a key held by a person lasts a moment.
void Settle(DWORD ms) {
    WaitFor([] { return false; }, ms);
}

void MouseClick(POINT at, DWORD down, DWORD up) {
    SetCursorPos(at.x, at.y);
    Settle(50);
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = down;
    INPUT release = input;
    release.mi.dwFlags = up;
    Send({input, release});
}

HWND VisibleWindowOfClass(const wchar_t* className) {
    for (HWND w = FindWindowExW(nullptr, nullptr, className, nullptr); w;
         w = FindWindowExW(nullptr, w, className, nullptr))
        if (IsWindowVisible(w)) return w;
    return nullptr;
}

NOTIFYICONDATAW IconData(HWND owner, UINT id) {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof(data);
    data.hWnd = owner;
    data.uID = id;
    return data;
}

}  // namespace

void TapKey(WORD virtualKey) {
    Send({Key(virtualKey, false)});
    Settle(30);
    Send({Key(virtualKey, true)});
    Settle(30);
}

void PressHotKey(WORD key) {
    Send({Key(VK_CONTROL, false), Key(VK_MENU, false), Key(key, false)});
    Settle(60);
    Send({Key(key, true), Key(VK_MENU, true), Key(VK_CONTROL, true)});
    Settle(60);
}

void HoldHotKey(int repeats) {
    Send({Key(VK_CONTROL, false), Key(VK_MENU, false), Key('T', false)});
    for (int i = 0; i < repeats; ++i) {
        Settle(35);  // about the rate of a keyboard's repeat
        Send({Key('T', false)});
    }
    Settle(60);
    Send({Key('T', true), Key(VK_MENU, true), Key(VK_CONTROL, true)});
    Settle(60);
}

POINT TrayIconPoint() {
    // Wine's taskbar puts the notification icons at its right end, the first one last.
    HWND tray = FindWindowW(L"Shell_TrayWnd", nullptr);
    Check(tray && IsWindowVisible(tray), "no taskbar on the desktop");
    RECT rect{};
    GetWindowRect(tray, &rect);
    const int slot = GetSystemMetrics(SM_CXSMICON) + 4;
    return POINT{rect.right - slot / 2, (rect.top + rect.bottom) / 2};
}

void MoveMouseTo(POINT at) {
    INPUT move{};
    move.type = INPUT_MOUSE;
    move.mi.dx = at.x * 65535 / (GetSystemMetrics(SM_CXSCREEN) - 1);
    move.mi.dy = at.y * 65535 / (GetSystemMetrics(SM_CYSCREEN) - 1);
    move.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    Send({move});
    Settle(50);
}

void LeftClickAt(POINT at) {
    MoveMouseTo(at);
    MouseClick(at, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP);
}

void LeftClickTrayIcon(bool twice) {
    const POINT at = TrayIconPoint();
    MouseClick(at, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP);
    if (twice) MouseClick(at, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP);
}

bool MenuOpen() {
    return VisibleWindowOfClass(L"#32768") != nullptr;
}

void OpenTrayMenu() {
    Check(!MenuOpen(), "a menu is already open");
    MouseClick(TrayIconPoint(), MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP);
    Check(WaitFor(MenuOpen, 10000), "the tray menu did not open on a right click");
}

void ChooseMenuItem(int fromBottom) {
    Check(MenuOpen(), "no menu is open");
    for (int i = 0; i <= fromBottom; ++i) TapKey(VK_UP);
    TapKey(VK_RETURN);
    Check(WaitFor([] { return !MenuOpen(); }, 10000), "the menu stayed open");
}

namespace {

// The text of the first tool of a tooltip control in the shell's process,
// asked in the shell's own memory; nothing when it holds none or cannot be reached.
std::optional<std::wstring> ShellToolText(HWND tip, DWORD shell) {
    HANDLE process =
        OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, shell);
    if (!process) return std::nullopt;
    constexpr SIZE_T kTextOffset = 1024;
    auto* remote = static_cast<char*>(
        VirtualAllocEx(process, nullptr, 8192, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    TTTOOLINFOW info{};
    info.cbSize = sizeof(info);
    info.lpszText = reinterpret_cast<wchar_t*>(remote + kTextOffset);
    WriteProcessMemory(process, remote, &info, sizeof(info), nullptr);
    DWORD_PTR found = 0;
    SendMessageTimeoutW(tip, TTM_ENUMTOOLSW, 0, reinterpret_cast<LPARAM>(remote), SMTO_ABORTIFHUNG,
                        5000, &found);
    wchar_t text[1024] = {};
    ReadProcessMemory(process, remote + kTextOffset, text, sizeof(text) - sizeof(wchar_t), nullptr);
    VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    CloseHandle(process);
    if (!found) return std::nullopt;
    return std::wstring(text);
}

}  // namespace

std::wstring TrayToolTip() {
    // Wine's taskbar keeps each icon's tooltip text in a tooltip control of
    // its own; the control is asked in the shell's own memory.
    HWND tray = FindWindowW(L"Shell_TrayWnd", nullptr);
    DWORD shell = 0;
    GetWindowThreadProcessId(tray, &shell);
    HWND tip = nullptr;
    for (HWND w = FindWindowExW(nullptr, nullptr, TOOLTIPS_CLASSW, nullptr); w;
         w = FindWindowExW(nullptr, w, TOOLTIPS_CLASSW, nullptr)) {
        DWORD owner = 0;
        GetWindowThreadProcessId(w, &owner);
        // The newest comes first: the one made for the latest icon. Those of
        // icons gone before may linger.
        if (owner == shell && GetWindow(w, GW_OWNER) == tray) {
            tip = w;
            break;
        }
    }
    Check(tip != nullptr, "the shell has no tooltip for the icon");

    const auto text = ShellToolText(tip, shell);
    Check(text.has_value(), "the shell's tooltip holds no tool, or its memory cannot be reached");
    return *text;
}

bool ShellHasIcon(HWND owner, UINT id) {
    auto data = IconData(owner, id);  // no flags: asks without changing anything
    return Shell_NotifyIconW(NIM_MODIFY, &data) != FALSE;
}

void ShellForgetIcon(HWND owner, UINT id) {
    auto data = IconData(owner, id);
    Shell_NotifyIconW(NIM_DELETE, &data);
}

void BroadcastTaskbarCreated() {
    PostMessageW(HWND_BROADCAST, RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
}

// The text of the balloon that the shell shows beside an icon, read from the
// shell's own memory as its tooltip is; empty while none is shown.
std::wstring ShellBalloonText() {
    HWND tray = FindWindowW(L"Shell_TrayWnd", nullptr);
    DWORD shell = 0;
    GetWindowThreadProcessId(tray, &shell);
    for (HWND w = FindWindowExW(nullptr, nullptr, TOOLTIPS_CLASSW, nullptr); w;
         w = FindWindowExW(nullptr, w, TOOLTIPS_CLASSW, nullptr)) {
        DWORD owner = 0;
        GetWindowThreadProcessId(w, &owner);
        if (owner != shell || !(GetWindowLongW(w, GWL_STYLE) & TTS_BALLOON)) continue;
        if (const auto text = ShellToolText(w, shell); text && !text->empty()) return *text;
    }
    return {};
}

}  // namespace e2e
