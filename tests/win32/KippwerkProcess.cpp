/*
 * Holds one process by its handle, from a start of its own or by adopting a run found through its
 * main window, until the destructor ends what still runs and closes the handle. Waiting, killing
 * and reading the exit code all go through that handle, while windows are looked up afresh by
 * process id and class name, so no stored window can go stale. After a start, WaitReady must come
 * before work with the windows, since the constructor returns before they need exist.
 */
#include "KippwerkProcess.h"

#include <string>

#include "Desktop.h"
#include "WindowSearch.h"

namespace e2e {

KippwerkProcess::KippwerkProcess(const std::wstring& exe, const std::wstring& arguments) {
    // The quotes keep a path with spaces together as the program's first argument.
    std::wstring commandLine = L"\"" + exe + L"\"";
    if (!arguments.empty()) commandLine += L" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    // Wine on a loaded machine now and then refuses a start that works a
    // moment later; a person would double-click again. Every refusal is named.
    std::string refusals;
    bool started = false;
    for (int attempt = 0; attempt < 3 && !started; ++attempt) {
        if (attempt > 0) Sleep(500);
        // CreateProcessW may write into the command line, so it gets the string's own buffer and
        // not a constant.
        started = CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0,
                                 nullptr, nullptr, &startup, &Info_) != FALSE;
        if (!started) refusals += " " + std::to_string(GetLastError());
    }
    Check(started, "Kippwerk.exe could not be started (errors" + refusals + ")");
    CloseHandle(Info_.hThread);
}

KippwerkProcess::KippwerkProcess(AlreadyStarted) {
    HWND main = nullptr;
    Check(WaitFor([&] { return (main = FindProcessWindow(0, L"KippwerkMainWindow")) != nullptr; },
                  60000),
          "no Kippwerk was started");
    GetWindowThreadProcessId(main, &Info_.dwProcessId);
    // Waiting needs SYNCHRONIZE, the exit code PROCESS_QUERY_INFORMATION and Kill
    // PROCESS_TERMINATE.
    Info_.hProcess = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION | PROCESS_TERMINATE, FALSE,
                                 Info_.dwProcessId);
    Check(Info_.hProcess != nullptr, "the started Kippwerk cannot be reached");
}

KippwerkProcess::~KippwerkProcess() {
    Kill();
    CloseHandle(Info_.hProcess);
}

void KippwerkProcess::Kill() {
    if (!Running()) return;
    TerminateProcess(Info_.hProcess, 99);
    // TerminateProcess only begins the end; waiting lets callers look at the files left behind
    // once the process is gone.
    WaitForSingleObject(Info_.hProcess, 10000);
}

bool KippwerkProcess::Running() const {
    return WaitForSingleObject(Info_.hProcess, 0) == WAIT_TIMEOUT;
}

void KippwerkProcess::WaitReady() {
    // An early exit also ends the wait, and the second Running() then turns it into a failure
    // without using up the 20 seconds.
    Check(WaitFor([this] { return MainWindow() != nullptr || !Running(); }, 20000) && Running(),
          "Kippwerk's main window did not appear");
    DWORD_PTR reply = 0;
    // WM_NULL does nothing in the window, but a reply shows that its thread is handling messages.
    Check(SendMessageTimeoutW(MainWindow(), WM_NULL, 0, 0, SMTO_NORMAL, 20000, &reply) != 0,
          "Kippwerk's main window does not answer");
    Check(TrayWindow() != nullptr, "Kippwerk's tray icon window is missing");
}

std::optional<DWORD> KippwerkProcess::WaitExit(DWORD timeoutMs) {
    if (!WaitFor([this] { return !Running(); }, timeoutMs)) return std::nullopt;
    DWORD code = 0;
    // Read only after the process has ended; before that the call would report STILL_ACTIVE as the
    // code.
    GetExitCodeProcess(Info_.hProcess, &code);
    return code;
}

HWND KippwerkProcess::MainWindow() const {
    return FindProcessWindow(Info_.dwProcessId, L"KippwerkMainWindow");
}

HWND KippwerkProcess::TrayWindow() const {
    return FindProcessWindow(Info_.dwProcessId, L"KippwerkTrayIcon");
}

}  // namespace e2e
