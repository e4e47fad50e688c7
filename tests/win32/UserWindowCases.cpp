// Kippwerk acts only on the user's window and tells what fails: the window
// that had the foreground gets it back after the tray menu, the shell's
// desktop and taskbar are left alone, and a refused write to the machine's
// Run key leaves the mode in force and shows a balloon.

#include <windows.h>

#include <string>
#include <vector>

#include "CaseSteps.h"
#include "Desktop.h"
#include "DriverCases.h"
#include "Files.h"
#include "KippwerkProcess.h"
#include "MachineRunKey.h"
#include "TargetWindow.h"

namespace e2e {

namespace {

using namespace steps;

bool TopMostStyle(HWND window) {
    return (GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
}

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
        // The user's value still starts the program, and the mark stays on it.
        ExpectRunValues(place, 1);
        ExpectMarks(true, true, AutostartBenutzer);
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
