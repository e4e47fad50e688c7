#include "TrayIcon.h"

#include <commctrl.h>

#include <algorithm>

#include "Utf.h"

namespace kippwerk {

namespace {

constexpr UINT kIconId = 1;
constexpr UINT kCallbackMessage = WM_APP + 1;
constexpr std::size_t kMaxHint = 127;
constexpr WORD kIconResource = 1;

std::wstring CutHint(std::wstring hint) {
    if (hint.size() <= kMaxHint) return hint;
    hint.resize(kMaxHint);
    if (IS_HIGH_SURROGATE(hint.back())) hint.pop_back();  // no half character
    return hint;
}

bool OfThisProcess(HWND window) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    return process == GetCurrentProcessId();
}

}  // namespace

TrayIcon::TrayIcon(HINSTANCE instance, const std::string& hint)
    : Window_(L"KippwerkTrayIcon", L"", nullptr, WS_EX_TOOLWINDOW),
      Hint_(CutHint(Utf16(hint))),
      TaskbarCreated_(RegisterWindowMessageW(L"TaskbarCreated")) {
    // At the size the shell draws small icons, sharp at any DPI.
    LoadIconMetric(instance, MAKEINTRESOURCEW(kIconResource), LIM_SMALL, &Icon_);
    // An elevated start must still hear a shell that runs without elevation.
    ChangeWindowMessageFilterEx(Window_.Handle(), TaskbarCreated_, MSGFLT_ALLOW, nullptr);
    Window_.OnMessage = [this](UINT message, WPARAM wParam, LPARAM lParam) {
        return Receive(message, wParam, lParam);
    };
    Add();
}

TrayIcon::~TrayIcon() {
    auto data = Data(0);
    Shell_NotifyIconW(NIM_DELETE, &data);
    if (Icon_) DestroyIcon(Icon_);
}

void TrayIcon::SetHint(const std::string& hint) {
    Hint_ = CutHint(Utf16(hint));
    auto data = Data(NIF_TIP);
    Shell_NotifyIconW(NIM_MODIFY, &data);
}

void TrayIcon::ShowMessage(const std::string& title, const std::string& text, MessageKind kind) {
    auto data = Data(NIF_INFO);
    const std::wstring wideTitle = Utf16(title).substr(0, std::size(data.szInfoTitle) - 1);
    std::wstring wideText = Utf16(text).substr(0, std::size(data.szInfo) - 1);
    if (!wideText.empty() && IS_HIGH_SURROGATE(wideText.back())) wideText.pop_back();
    std::copy(wideTitle.begin(), wideTitle.end(), data.szInfoTitle);
    std::copy(wideText.begin(), wideText.end(), data.szInfo);
    data.dwInfoFlags = kind == MessageKind::Information ? NIIF_INFO : NIIF_WARNING;
    Shell_NotifyIconW(NIM_MODIFY, &data);
}

NOTIFYICONDATAW TrayIcon::Data(UINT flags) const {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof(data);
    data.hWnd = Window_.Handle();
    data.uID = kIconId;
    data.uFlags = flags;
    data.uCallbackMessage = kCallbackMessage;
    data.hIcon = Icon_;
    std::copy(Hint_.begin(), Hint_.end(), data.szTip);
    return data;
}

// Fails quietly when the taskbar is not there yet; "TaskbarCreated" brings it back.
void TrayIcon::Add() {
    auto data = Data(NIF_MESSAGE | NIF_ICON | NIF_TIP);
    Shell_NotifyIconW(NIM_ADD, &data);
}

std::optional<LRESULT> TrayIcon::Receive(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kCallbackMessage) {
        // The menu opens as the right button goes down, also for the second
        // press of a quick pair, which the shell reports as a double click.
        // Left clicks do nothing.
        const UINT mouse = LOWORD(lParam);
        if (mouse == WM_RBUTTONDOWN || mouse == WM_RBUTTONDBLCLK) Popup();
        return 0;
    }
    if (message == TaskbarCreated_) {
        Add();
        return 0;
    }
    switch (message) {
        case WM_COMMAND:
            if (const auto item = TrayMenu::ItemOfCommand(LOWORD(wParam)); item && OnMenuClick)
                OnMenuClick(*item);
            return 0;
        case WM_CLOSE:
            return 0;  // the icon stays until the program ends; the main window closes it
        default:
            return std::nullopt;
    }
}

void TrayIcon::Popup() {
    if (!PopupMenu) return;
    const HWND before = GetForegroundWindow();
    if (OnMenuOpening) OnMenuOpening(before);
    // In the foreground, so that a click elsewhere closes the menu.
    SetForegroundWindow(Window_.Handle());
    POINT at{};
    GetCursorPos(&at);
    PopupMenu->Show(Window_.Handle(), at);
    PostMessageW(Window_.Handle(), WM_NULL, 0, 0);
    // Closed with Esc or by a choice, the menu leaves this window in front:
    // the user's window gets the foreground back, so the hotkey acts on it.
    // A click on another window has already given that one the foreground.
    const HWND after = GetForegroundWindow();
    if (before && IsWindow(before) && !OfThisProcess(before) && (!after || OfThisProcess(after)))
        SetForegroundWindow(before);
}

}  // namespace kippwerk
