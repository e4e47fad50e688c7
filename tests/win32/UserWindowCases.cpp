// Kippwerk acts only on the user's window and tells what fails: the window
// that had the foreground gets it back after the tray menu, the shell's
// desktop and taskbar are left alone, and a refused write to the machine's
// Run key leaves the mode in force and shows a balloon.

#include <windows.h>

#include <aclapi.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "CaseSteps.h"
#include "Desktop.h"
#include "DriverCases.h"
#include "Files.h"
#include "KippwerkProcess.h"
#include "TargetWindow.h"

namespace e2e {

namespace {

using namespace steps;

constexpr const wchar_t* kRunKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

bool TopMostStyle(HWND window) {
    return (GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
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
        HANDLE process =
            OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, shell);
        if (!process) return {};
        constexpr SIZE_T kTextOffset = 1024;
        auto* remote = static_cast<char*>(
            VirtualAllocEx(process, nullptr, 8192, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
        TTTOOLINFOW info{};
        info.cbSize = sizeof(info);
        info.lpszText = reinterpret_cast<wchar_t*>(remote + kTextOffset);
        WriteProcessMemory(process, remote, &info, sizeof(info), nullptr);
        DWORD_PTR found = 0;
        SendMessageTimeoutW(w, TTM_ENUMTOOLSW, 0, reinterpret_cast<LPARAM>(remote),
                            SMTO_ABORTIFHUNG, 5000, &found);
        wchar_t text[1024] = {};
        ReadProcessMemory(process, remote + kTextOffset, text, sizeof(text) - sizeof(wchar_t),
                          nullptr);
        VirtualFreeEx(process, remote, 0, MEM_RELEASE);
        CloseHandle(process);
        if (found && text[0]) return text;
    }
    return {};
}

// The machine's Run key made read-only for everybody, as it is for a user
// without administrator rights; the full rights come back at the end.
class ReadOnlyMachineRunKey {
  public:
    ReadOnlyMachineRunKey() {
        Check(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kRunKey, 0, nullptr, 0,
                              KEY_READ | WRITE_DAC | READ_CONTROL, nullptr, &Key_,
                              nullptr) == ERROR_SUCCESS,
              "the machine's Run key cannot be opened");
        SetAccess(KEY_READ);
        HKEY probe = nullptr;
        const LSTATUS status = RegOpenKeyExW(HKEY_LOCAL_MACHINE, kRunKey, 0, KEY_SET_VALUE, &probe);
        if (probe) RegCloseKey(probe);
        Check(status == ERROR_ACCESS_DENIED,
              "the machine's Run key stays writable (" + std::to_string(status) + ")");
    }
    ~ReadOnlyMachineRunKey() {
        SetAccess(KEY_ALL_ACCESS);
        RegCloseKey(Key_);
    }
    ReadOnlyMachineRunKey(const ReadOnlyMachineRunKey&) = delete;
    ReadOnlyMachineRunKey& operator=(const ReadOnlyMachineRunKey&) = delete;

  private:
    void SetAccess(DWORD rights) {
        SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
        PSID everyone = nullptr;
        AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone);
        EXPLICIT_ACCESSW access{};
        access.grfAccessPermissions = rights;
        access.grfAccessMode = SET_ACCESS;
        access.grfInheritance = NO_INHERITANCE;
        access.Trustee.TrusteeForm = TRUSTEE_IS_SID;
        access.Trustee.TrusteeType = TRUSTEE_IS_WELL_KNOWN_GROUP;
        access.Trustee.ptstrName = static_cast<LPWSTR>(everyone);
        PACL acl = nullptr;
        SetEntriesInAclW(1, &access, nullptr, &acl);
        SetSecurityInfo(Key_, SE_REGISTRY_KEY,
                        DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr,
                        nullptr, acl, nullptr);
        LocalFree(acl);
        FreeSid(everyone);
    }

    HKEY Key_ = nullptr;
};

void MenuClosedWithEscape(const Setting& setting) {
    const auto place = PrepareCase(setting, "menu-escape");
    TargetWindow target;
    KippwerkProcess program(place.Exe);
    program.WaitReady();

    target.ToForeground();
    OpenTrayMenu();
    TapKey(VK_ESCAPE);
    Check(WaitFor([] { return !MenuOpen(); }, 10000), "the menu did not close on Escape");
    Check(WaitFor([&] { return GetForegroundWindow() == target.Handle(); }, 10000),
          "the window that had the foreground did not get it back");
    PressHotKey();
    Check(WaitFor([&] { return target.Flips() >= 1; }, 10000) && target.TopMost(),
          "the hotkey after the menu did not flip the user's window");
    Sync();
    for (const HWND own : {program.MainWindow(), program.TrayWindow()})
        Check(!TopMostStyle(own), "a window of Kippwerk's own became topmost");
    ExitThroughMenu(program);
}

bool OfShell(HWND window) {
    DWORD shell = 0;
    DWORD owner = 0;
    GetWindowThreadProcessId(FindWindowW(L"Shell_TrayWnd", nullptr), &shell);
    GetWindowThreadProcessId(window, &owner);
    return shell != 0 && owner == shell;
}

// A press while `window` has the foreground must leave its topmost state alone.
// Wine's own desktop and taskbar also refuse the move into the band, so here
// this shows the outcome; the unit tests show that no flip is asked for.
void ExpectLeftAlone(HWND window, const std::string& name) {
    const bool before = window && TopMostStyle(window);
    PressHotKey();
    Sync();
    Check(!window || TopMostStyle(window) == before, name + " was flipped");
}

void ShellWindowsLeftAlone(const Setting& setting) {
    const auto place = PrepareCase(setting, "shell-windows");
    TargetWindow target;
    KippwerkProcess program(place.Exe);
    program.WaitReady();

    // The desktop, as a click on its empty background leaves it. The move is
    // part of the click, so the click cannot land where the pointer was before;
    // a click that Wine's desktop let pass is made once more.
    INPUT click[3]{};
    click[0].type = click[1].type = click[2].type = INPUT_MOUSE;
    click[0].mi.dx = 900 * 65535 / (GetSystemMetrics(SM_CXSCREEN) - 1);
    click[0].mi.dy = 80 * 65535 / (GetSystemMetrics(SM_CYSCREEN) - 1);
    click[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    click[1].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    click[2].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    const auto left = [&] { return GetForegroundWindow() != target.Handle(); };
    for (int attempt = 0; attempt < 3 && !left(); ++attempt) {
        SendInput(3, click, sizeof(INPUT));
        WaitFor(left, 5000);
    }
    Check(left(), "the click on the desktop left the foreground with the driver's window");
    const HWND desktop = GetForegroundWindow();
    Check(!desktop || OfShell(desktop) || desktop == GetDesktopWindow(),
          "the click on the desktop gave the foreground to another program's window");
    ExpectLeftAlone(desktop, "the desktop");

    // The taskbar, which is topmost already: a flip would take it out of the band.
    const HWND taskbar = FindWindowW(L"Shell_TrayWnd", nullptr);
    Check(taskbar != nullptr, "the taskbar is not there");
    SetForegroundWindow(taskbar);
    Check(WaitFor([&] { return GetForegroundWindow() == taskbar; }, 10000),
          "the taskbar did not take the foreground");
    ExpectLeftAlone(taskbar, "the taskbar");
    Check(target.Flips() == 0, "the driver's window was flipped");
    ExitThroughMenu(program);
}

void AllUsersAutostartRefused(const Setting& setting) {
    const auto place = PrepareCase(setting, "all-users-refused");
    KippwerkProcess program(place.Exe);
    program.WaitReady();
    Choose(AutostartBenutzer);
    ExpectRunValues(place, 1);
    {
        ReadOnlyMachineRunKey readOnly;
        Choose(AutostartAlle);
        std::wstring balloon;
        Check(WaitFor([&] { return !(balloon = ShellBalloonText()).empty(); }, 15000),
              "no balloon tells of the refusal");
        Check(balloon.find(L"Autostart f\u00FCr alle Benutzer") != std::wstring::npos &&
                  balloon.find(L"HKEY_LOCAL_MACHINE") != std::wstring::npos &&
                  balloon.find(L"Es bleibt bei \u201EAutostart f\u00FCr aktuellen Benutzer") !=
                      std::wstring::npos,
              "the balloon says: " + Narrow(balloon));
        // The user's value still starts the program.
        ExpectRunValues(place, 1);
    }
    ExitThroughMenu(program);
    ExpectStored(place, Stored{"1", "1", "1"});  // the mode in force
}

}  // namespace

const std::vector<Case>& UserWindowCases() {
    static const std::vector<Case> cases = {
        {"menu-closed-with-escape-gives-the-foreground-back", MenuClosedWithEscape},
        {"desktop-and-taskbar-left-alone", ShellWindowsLeftAlone},
        {"all-users-autostart-refused-keeps-the-mode", AllUsersAutostartRefused},
    };
    return cases;
}

}  // namespace e2e
