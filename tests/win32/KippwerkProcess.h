#pragma once
// One run of Kippwerk.exe, started as the user would start it.

#include <windows.h>

#include <optional>
#include <string>

namespace e2e {

class KippwerkProcess {
  public:
    // Starts the program with the arguments after its path.
    KippwerkProcess(const std::wstring& exe, const std::wstring& arguments = L"");
    // The one run that another program started, once its main window is there.
    struct AlreadyStarted {};
    explicit KippwerkProcess(AlreadyStarted);
    // A run that is still going at the end of a case is ended by force.
    ~KippwerkProcess();
    KippwerkProcess(const KippwerkProcess&) = delete;
    KippwerkProcess& operator=(const KippwerkProcess&) = delete;

    DWORD Id() const { return Info_.dwProcessId; }
    bool Running() const;
    // Ended at once, as "taskkill /F" does: no code of it runs.
    void Kill();
    // Waits until the main window answers from the message loop.
    void WaitReady();
    // The exit code, once the process ended within the time.
    std::optional<DWORD> WaitExit(DWORD timeoutMs = 15000);

    HWND MainWindow() const;
    HWND TrayWindow() const;

  private:
    PROCESS_INFORMATION Info_{};
};

// Kippwerk's icon id with the shell.
inline constexpr UINT kTrayIconId = 1;

}  // namespace e2e
