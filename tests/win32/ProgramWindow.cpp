/*
 * Runs a helper program under a name chosen by the caller and controls its top-level window. The
 * constructor returns only once that window is visible, so the other methods can use its handle at
 * once. The process handle is kept until destruction, because both ways of ending the program wait
 * on it.
 */
#include "ProgramWindow.h"

#include "Desktop.h"
#include "WindowSearch.h"

namespace e2e {

namespace {

// KippwerkWindow.exe stands beside the driver.
std::wstring WindowProgramPath() {
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring driver(path, length);
    // The + 1 keeps the backslash; without one, npos + 1 is 0 and the bare file name remains.
    return driver.substr(0, driver.find_last_of(L'\\') + 1) + L"KippwerkWindow.exe";
}

}  // namespace

ProgramWindow::ProgramWindow(const std::wstring& dir, const std::wstring& program,
                             const std::wstring& title, bool above) {
    const std::wstring exe = dir + L"\\" + program + L".exe";
    // A second window of the same program reuses the copy, which may be running and then could not
    // be overwritten.
    if (GetFileAttributesW(exe.c_str()) == INVALID_FILE_ATTRIBUTES)
        Check(CopyFileW(WindowProgramPath().c_str(), exe.c_str(), FALSE) != FALSE,
              "KippwerkWindow.exe could not be copied");
    // Title "Rechner eins" with above set gives "<dir>\Rechner.exe" "Rechner eins" above; the
    // quotes keep the spaces inside one argument.
    std::wstring commandLine = L"\"" + exe + L"\" \"" + title + L"\"" + (above ? L" above" : L"");
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    // CreateProcessW may write into the command line, hence the non-const buffer.
    Check(CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                         dir.c_str(), &startup, &Process_) != FALSE,
          "the window program could not be started");
    CloseHandle(Process_.hThread);
    Check(WaitFor(
              [this] {
                  Window_ = FindProcessWindow(Process_.dwProcessId, L"KippwerkTestWindow");
                  return Window_ != nullptr && IsWindowVisible(Window_);
              },
              20000),
          "the window program's window did not appear");
}

ProgramWindow::~ProgramWindow() {
    // After Close() the process has ended, so nothing is posted to the old window handle.
    if (WaitForSingleObject(Process_.hProcess, 0) == WAIT_TIMEOUT) {
        PostMessageW(Window_, WM_CLOSE, 0, 0);
        if (!WaitFor([this] { return WaitForSingleObject(Process_.hProcess, 0) != WAIT_TIMEOUT; },
                     10000))
            TerminateProcess(Process_.hProcess, 1);
    }
    CloseHandle(Process_.hProcess);
}

bool ProgramWindow::Above() const {
    return (GetWindowLongPtrW(Window_, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
}

void ProgramWindow::ToForeground() const {
    SetForegroundWindow(Window_);
    Check(WaitFor([this] { return GetForegroundWindow() == Window_; }, 10000),
          "the program's window did not come to the foreground");
}

void ProgramWindow::Close() {
    PostMessageW(Window_, WM_CLOSE, 0, 0);
    Check(WaitFor([this] { return WaitForSingleObject(Process_.hProcess, 0) != WAIT_TIMEOUT; },
                  10000),
          "the window program did not end on WM_CLOSE");
}

}  // namespace e2e
