/*
 * Finds the application windows on the desktop, describes them for the rules, and puts a window
 * above the others or back. ApplicationWindows gathers the top-level handles first and then passes
 * each through Describe, which drops those without a taskbar button, those that WindowSystem does
 * not class as applications, and those whose program cannot be named. Nothing is kept between
 * calls, and a window may be gone by the time it is described.
 */
#include "Win32RuledWindows.h"

#include "WindowsApi.h"

#include <cwctype>
#include <string>
#include <string_view>

#include "Utf.h"

namespace kippwerk {

namespace {

HWND ToHwnd(WindowHandle window) {
    return reinterpret_cast<HWND>(window);
}

// Closes the process handle on every way out of a scope. It cannot be copied, since two owners
// would close the same handle twice.
class ProcessHandle {
  public:
    explicit ProcessHandle(DWORD id)
        : Handle_(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id)) {}
    ~ProcessHandle() {
        if (Handle_) CloseHandle(Handle_);
    }
    ProcessHandle(const ProcessHandle&) = delete;
    ProcessHandle& operator=(const ProcessHandle&) = delete;
    HANDLE Get() const { return Handle_; }

  private:
    HANDLE Handle_;
};

// Empty when the process cannot be asked (it ended, or it is guarded).
std::wstring ImagePathOf(DWORD processId) {
    const ProcessHandle process(processId);
    if (!process.Get()) return {};
    std::wstring path(MAX_PATH, L'\0');
    // The tries have room for 260, 1040, 4160 and 16640 characters. Only a buffer that is too
    // small leads to another try.
    for (int attempt = 0; attempt < 4; ++attempt) {
        // Goes in as the room in the buffer and comes back as the length without the NUL, so it is
        // set anew for each try.
        auto length = static_cast<DWORD>(path.size());
        if (QueryFullProcessImageNameW(process.Get(), 0, path.data(), &length)) {
            path.resize(length);
            return path;
        }
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return {};
        path.resize(path.size() * 4);
    }
    return {};
}

std::wstring TitleOf(HWND window) {
    const int length = GetWindowTextLengthW(window);
    if (length <= 0) return {};
    std::wstring title(static_cast<std::size_t>(length) + 1, L'\0');
    const int copied = GetWindowTextW(window, title.data(), length + 1);
    // The title may have changed since its length was asked, so the number of characters really
    // copied decides.
    title.resize(copied > 0 ? static_cast<std::size_t>(copied) : 0);
    return title;
}

// What the taskbar shows a button for: visible, top-level, no tool window,
// and not owned by another window unless it asks for a button.
bool ShowsInTaskbar(HWND window) {
    // GA_PARENT gives the parent and not the owner, so an owned window passes here and is judged
    // by its styles below.
    if (!IsWindowVisible(window) || GetAncestor(window, GA_PARENT) != GetDesktopWindow())
        return false;
    const auto exStyle = GetWindowLongPtrW(window, GWL_EXSTYLE);
    if (exStyle & WS_EX_TOOLWINDOW) return false;
    return GetWindow(window, GW_OWNER) == nullptr || (exStyle & WS_EX_APPWINDOW);
}

BOOL CALLBACK Collect(HWND window, LPARAM list) {
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
    return TRUE;
}

}  // namespace

std::wstring ProgramOfImagePath(std::wstring_view path) {
    const auto separator = path.find_last_of(L"\\/");
    std::wstring name(separator == std::wstring_view::npos ? path : path.substr(separator + 1));
    constexpr std::wstring_view kExe = L".exe";
    // A file called just ".exe" keeps its name, as cutting it would leave nothing. "Rechner.EXE"
    // has 11 characters: the last four match in lower case, and 7 remain.
    if (name.size() > kExe.size()) {
        bool exe = true;
        for (std::size_t i = 0; i < kExe.size(); ++i)
            exe = exe && std::towlower(name[name.size() - kExe.size() + i]) == kExe[i];
        if (exe) name.resize(name.size() - kExe.size());
    }
    return name;
}

std::optional<RuledWindow> Win32RuledWindows::Describe(WindowHandle handle) {
    const HWND window = ToHwnd(handle);
    if (!window || !ShowsInTaskbar(window) || Windows_.KindOf(handle) != WindowKind::Application)
        return std::nullopt;
    // Stays 0 when the window has gone meanwhile; no process opens for that id, so the program is
    // empty and the window is left out.
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    const std::wstring program = ProgramOfImagePath(ImagePathOf(processId));
    if (program.empty()) return std::nullopt;
    return RuledWindow{handle, Utf8(program), Utf8(TitleOf(window)), Windows_.IsTopMost(handle)};
}

std::vector<RuledWindow> Win32RuledWindows::ApplicationWindows() {
    std::vector<HWND> all;
    EnumWindows(&Collect, reinterpret_cast<LPARAM>(&all));
    std::vector<RuledWindow> windows;
    for (const HWND window : all)
        if (auto described = Describe(reinterpret_cast<WindowHandle>(window)))
            windows.push_back(std::move(*described));
    return windows;
}

bool Win32RuledWindows::SetAbove(WindowHandle window, bool above) {
    // The flags make Windows ignore the four zeros, so only the place in the stacking order
    // changes.
    return SetWindowPos(ToHwnd(window), above ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                        SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE) != 0;
}

}  // namespace kippwerk
