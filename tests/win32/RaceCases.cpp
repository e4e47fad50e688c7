// Races and crashes: many starts at once, a run killed after menu changes,
// the shell killed, and the foreground window going away in the moment of
// the hotkey press.

#include <windows.h>

#include <memory>

#include "CaseSteps.h"
#include "Desktop.h"
#include "FaultCases.h"
#include "Files.h"
#include "TargetWindow.h"
#include "WindowSearch.h"

namespace e2e {

namespace {

using namespace steps;

// A start of the program made suspended, so that many can be let go at once.
class SuspendedStart {
  public:
    explicit SuspendedStart(const std::wstring& exe) {
        std::wstring commandLine = L"\"" + exe + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        Check(CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                             CREATE_SUSPENDED, nullptr, nullptr, &startup, &Info_) != FALSE,
              "Kippwerk.exe could not be started");
    }
    ~SuspendedStart() {
        if (Running()) {
            TerminateProcess(Info_.hProcess, 99);
            WaitForSingleObject(Info_.hProcess, 10000);
        }
        CloseHandle(Info_.hThread);
        CloseHandle(Info_.hProcess);
    }
    SuspendedStart(const SuspendedStart&) = delete;
    SuspendedStart& operator=(const SuspendedStart&) = delete;

    void Resume() const { ResumeThread(Info_.hThread); }
    bool Running() const { return WaitForSingleObject(Info_.hProcess, 0) == WAIT_TIMEOUT; }
    DWORD ExitCode() const {
        DWORD code = 0;
        GetExitCodeProcess(Info_.hProcess, &code);
        return code;
    }
    DWORD Id() const { return Info_.dwProcessId; }

  private:
    PROCESS_INFORMATION Info_{};
};

void TenStartsAtOnce(const Setting& setting) {
    const auto place = PrepareCase(setting, "ten-starts-at-once");
    std::vector<std::unique_ptr<SuspendedStart>> starts;
    for (int i = 0; i < 10; ++i) starts.push_back(std::make_unique<SuspendedStart>(place.Exe));
    for (const auto& start : starts) start->Resume();

    const auto running = [&] {
        int count = 0;
        for (const auto& start : starts) count += start->Running() ? 1 : 0;
        return count;
    };
    Check(WaitFor([&] { return running() <= 1; }, 180000),
          std::to_string(running()) + " starts are still running");
    SuspendedStart* survivor = nullptr;
    for (const auto& start : starts) {
        if (start->Running()) {
            survivor = start.get();
        } else {
            Check(start->ExitCode() == 0,
                  "a start ended with exit code " + std::to_string(start->ExitCode()));
        }
    }
    Check(survivor != nullptr, "no start kept running");
    // Long enough for a late start to have found out that it is not alone.
    Check(!WaitFor([&] { return !survivor->Running(); }, 3000), "the last start ended too");
    const HWND main = FindProcessWindow(survivor->Id(), L"KippwerkMainWindow");
    DWORD_PTR reply = 0;
    Check(main && SendMessageTimeoutW(main, WM_NULL, 0, 0, SMTO_NORMAL, 20000, &reply) != 0,
          "the start that kept running does not answer");

    TargetWindow target;  // the one that runs holds the hotkey
    target.ToForeground();
    PressHotKey();
    if (!WaitFor([&] { return target.Flips() >= 1; }, 10000) || !target.TopMost()) {
        const bool free = RegisterHotKey(nullptr, 1, MOD_CONTROL | MOD_ALT, 'T') != 0;
        if (free) UnregisterHotKey(nullptr, 1);
        throw Failure(free ? "the start that kept running does not hold Ctrl+Alt+T"
                           : "the start that kept running does not flip");
    }

    Choose(Beenden);
    Check(WaitFor([&] { return !survivor->Running(); }, 30000),
          "Kippwerk did not end after \"Kippwerk beenden\"");
    Check(survivor->ExitCode() == 0,
          "Kippwerk ended with exit code " + std::to_string(survivor->ExitCode()));
    const auto text = ReadFileBytes(place.Ini);
    Check(text == "[General]\r\nSound=1\r\nAktiv=1\r\nAutostart=0\r\n",
          "Kippwerk.ini is not the file of one orderly exit");
}

// A start that finds the mutex taken ends after its start-up. The instance
// that holds the mutex may still be starting, about to register Ctrl+Alt+T:
// the ending start must not take the hotkey from it for that moment. The
// driver holds the mutex as such an instance and keeps trying the hotkey.
void EndingStartLeavesHotKey(const Setting& setting) {
    const auto place = PrepareCase(setting, "ending-start-leaves-the-hotkey");
    const std::unique_ptr<void, decltype(&CloseHandle)> mutex(
        CreateMutexW(nullptr, TRUE, L"KippwerkMutex"), &CloseHandle);
    Check(mutex && GetLastError() != ERROR_ALREADY_EXISTS, "KippwerkMutex is already taken");
    constexpr int kHotKeyId = 0x4B57;
    int taken = 0;
    for (int run = 0; run < 5; ++run) {
        KippwerkProcess start(place.Exe);
        const ULONGLONG end = GetTickCount64() + 30000;
        while (start.Running() && GetTickCount64() < end) {
            if (RegisterHotKey(nullptr, kHotKeyId, MOD_CONTROL | MOD_ALT, 'T'))
                UnregisterHotKey(nullptr, kHotKeyId);
            else
                ++taken;
            Sleep(1);
        }
        ExpectExit(start, "a start that found the mutex taken");
    }
    Check(taken == 0, "a start that found the mutex taken held Ctrl+Alt+T (seen " +
                          std::to_string(taken) + " times)");
    Check(!FileExists(place.Ini), "a start that found the mutex taken wrote Kippwerk.ini");
}

// A killed run leaves its icon behind until the mouse passes over it, as on
// Windows; the shell then drops it.
void PassOverDeadIcon(HWND owner) {
    const POINT at = TrayIconPoint();
    int step = 0;
    Check(WaitFor(
              [&] {
                  SetCursorPos(at.x + (step++ % 2), at.y);
                  INPUT move{};
                  move.type = INPUT_MOUSE;
                  move.mi.dwFlags = MOUSEEVENTF_MOVE;
                  move.mi.dx = step % 2 ? 1 : -1;
                  SendInput(1, &move, sizeof(move));
                  return !ShellHasIcon(owner, kTrayIconId);
              },
              15000),
          "the shell kept the killed run's icon");
}

void KilledAfterMenuChanges(const Setting& setting) {
    const auto place = PrepareCase(setting, "killed-after-menu-changes");
    {
        KippwerkProcess program(place.Exe);
        program.WaitReady();
        Choose(Sound);
        Choose(Aktiv);
        Choose(AutostartBenutzer);
        ExitThroughMenu(program);
    }
    const auto orderly = ReadFileBytes(place.Ini);
    Check(orderly && ReadStored(FileText(*orderly)) == Stored{"0", "0", "1"},
          "the orderly exit did not store Sound=0 Aktiv=0 Autostart=1");

    // Each change is in the file at once: the kill loses none of them, and the
    // next start keeps the autostart entry chosen before it.
    Stored before{"0", "0", "1"};
    for (int round = 1; round <= 2; ++round) {
        HWND deadIcon = nullptr;
        const Stored after = round == 1 ? Stored{"1", "1", "2"} : Stored{"0", "0", "2"};
        {
            KippwerkProcess program(place.Exe);
            program.WaitReady();
            ExpectToolTip(ToolTipFor(before.Aktiv));
            ExpectRunValues(place, std::stoi(before.Autostart));
            Choose(Aktiv);
            Choose(Sound);
            Choose(AutostartAlle);  // reaches the registry at once
            ExpectRunValues(place, 2);
            deadIcon = program.TrayWindow();
        }  // ended by TerminateProcess, as "taskkill /F" does: no code of it runs
        const auto killed = ReadFileBytes(place.Ini);
        Check(killed && ReadStored(FileText(*killed)) == after,
              "the killed run left Kippwerk.ini at " +
                  (killed ? Describe(ReadStored(FileText(*killed))) : std::string("nothing")) +
                  " (round " + std::to_string(round) + ")");
        PassOverDeadIcon(deadIcon);
        before = after;
    }

    KippwerkProcess program(place.Exe);
    program.WaitReady();
    ExpectToolTip(L"Kippwerk - Inaktiv");
    ExpectRunValues(place, 2);  // the mode chosen before the kill
    ExitThroughMenu(program);
    const auto last = ReadFileBytes(place.Ini);
    Check(last && ReadStored(FileText(*last)) == before,
          "Kippwerk.ini differs from the last menu changes");
}

HWND TaskBar() {
    const HWND tray = FindWindowW(L"Shell_TrayWnd", nullptr);
    return tray && IsWindowVisible(tray) ? tray : nullptr;
}

// Wine's taskbar lives in the process of the desktop ("explorer.exe
// /desktop=shell"). Killing it takes the desktop's X window along, and Wine
// cannot bring that desktop back while its server runs: a new explorer for it
// ends on an X BadWindow error. What is proved here: Kippwerk lives on without
// its shell, keeps answering, and still ends in order with its settings.
void TrayHostKilled(const Setting& setting) {
    const auto place = PrepareCase(setting, "tray-host-killed");
    KippwerkProcess program(place.Exe);
    program.WaitReady();
    Choose(Aktiv);
    ExpectToolTip(L"Kippwerk - Inaktiv");

    DWORD shellId = 0;
    GetWindowThreadProcessId(TaskBar(), &shellId);
    HANDLE shell = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, shellId);
    Check(shell != nullptr, "the shell's process cannot be opened");
    TerminateProcess(shell, 1);
    const bool ended = WaitForSingleObject(shell, 15000) == WAIT_OBJECT_0;
    CloseHandle(shell);
    Check(ended, "the shell did not end");
    Check(WaitFor([] { return TaskBar() == nullptr; }, 15000), "the taskbar is still there");

    DWORD_PTR reply = 0;
    Check(SendMessageTimeoutW(program.MainWindow(), WM_NULL, 0, 0, SMTO_NORMAL, 20000, &reply) != 0,
          "Kippwerk does not answer without its shell");
    ExitByClose(program);
    const auto text = ReadFileBytes(place.Ini);
    Check(text && ReadStored(FileText(*text)) == Stored{"1", "0", "0"},
          "Kippwerk.ini does not hold Sound=1 Aktiv=0 Autostart=0");
}

void SendKeys(std::initializer_list<WORD> keys, bool up) {
    std::vector<INPUT> inputs;
    for (const WORD key : keys) {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = key;
        input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC));
        input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
        inputs.push_back(input);
    }
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

// The foreground window destroyed right at the press, and a little before or
// after Kippwerk takes the hotkey message.
void ForegroundClosesAtPress(const Setting& setting) {
    const auto place = PrepareCase(setting, "foreground-closes-at-press");
    KippwerkProcess program(place.Exe);
    program.WaitReady();

    for (DWORD delay = 0; delay <= 60; delay += 5) {
        auto target = std::make_unique<TargetWindow>();
        target->ToForeground();
        SendKeys({VK_CONTROL, VK_MENU, 'T'}, false);
        if (delay > 0) WaitFor([] { return false; }, delay);
        target.reset();
        SendKeys({'T', VK_MENU, VK_CONTROL}, true);
        WaitFor([] { return false; }, 50);
        Check(program.Running(), "Kippwerk ended when the foreground window closed at the press");
    }
    DWORD_PTR reply = 0;
    Check(SendMessageTimeoutW(program.MainWindow(), WM_NULL, 0, 0, SMTO_NORMAL, 20000, &reply) != 0,
          "Kippwerk does not answer after the presses");
    TargetWindow target;
    target.ToForeground();
    PressHotKey();
    Check(WaitFor([&] { return target.Flips() >= 1; }, 10000) && target.TopMost(),
          "the hotkey no longer flips");
    ExitThroughMenu(program);
}

}  // namespace

const std::vector<Case>& RaceCases() {
    static const std::vector<Case> cases = {
        {"ten-starts-at-once", TenStartsAtOnce},
        {"ending-start-leaves-the-hotkey", EndingStartLeavesHotKey},
        {"killed-after-menu-changes", KilledAfterMenuChanges},
        {"tray-host-killed", TrayHostKilled, true},
        {"foreground-closes-at-press", ForegroundClosesAtPress},
    };
    return cases;
}

}  // namespace e2e
