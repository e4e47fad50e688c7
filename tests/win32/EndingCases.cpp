// The end of a run: a close that arrives while the tray menu is open, and a
// start made while the last run ends, which must get the hotkey.

#include <windows.h>

#include <memory>

#include "CaseSteps.h"
#include "CaseTable.h"
#include "Desktop.h"
#include "Files.h"
#include "TargetWindow.h"

namespace e2e {

namespace {

using namespace steps;

// The settings file goes while the run holds "Sound" off: only a save at the
// end brings it back.
void PrepareCloseCheck(const Place& place, KippwerkProcess& program) {
    program.WaitReady();
    Choose(Sound);
    Check(WaitFor([&] { return FileExists(place.Ini); }, 10000), "the menu click saved nothing");
    Check(DeleteFileW(place.Ini.c_str()) != FALSE, "Kippwerk.ini could not be deleted");
}

void ExpectEndedWithMenuClosed(KippwerkProcess& program, const Place& place,
                               const std::string& how) {
    ExpectExit(program, how);
    Check(WaitFor([] { return !MenuOpen(); }, 10000), "the menu stayed open after " + how);
    ExpectStored(place, {"0", "1", "0"});
}

// An uninstaller sends WM_CLOSE while the user has the menu open.
void CloseWhileMenuOpen(const Setting& setting) {
    const auto place = PrepareCase(setting, "close-while-menu-open");
    KippwerkProcess program(place.Exe);
    PrepareCloseCheck(place, program);

    OpenTrayMenu();
    DWORD_PTR reply = 0;
    Check(SendMessageTimeoutW(program.MainWindow(), WM_CLOSE, 0, 0, SMTO_NORMAL, 5000, &reply) != 0,
          "WM_CLOSE got no reply while the menu was open");
    ExpectEndedWithMenuClosed(program, place, "WM_CLOSE while the menu was open");
}

// WM_CLOSE arrives while the menu is open with "Kippwerk beenden" picked, and
// Enter follows at once: both requests reach the run, which ends once.
void ExitItemAfterCloseWhileMenuOpen(const Setting& setting) {
    const auto place = PrepareCase(setting, "exit-item-after-close-while-menu-open");
    KippwerkProcess program(place.Exe);
    PrepareCloseCheck(place, program);

    OpenTrayMenu();
    TapKey(VK_UP);  // the last item
    Check(PostMessageW(program.MainWindow(), WM_CLOSE, 0, 0) != FALSE,
          "WM_CLOSE could not be posted");
    TapKey(VK_RETURN);
    ExpectEndedWithMenuClosed(program, place,
                              "WM_CLOSE and \"Kippwerk beenden\" while the menu was open");
}

bool EndingSaid() {
    const HANDLE ending = OpenEventW(SYNCHRONIZE, FALSE, L"KippwerkEnding");
    if (!ending) return false;
    CloseHandle(ending);
    return true;
}

// Each run ends, by WM_CLOSE or by its exit item, and the next is started
// right after the request, while the last run is still there. Each start
// stays, and the last one holds the hotkey. (A start before the request is
// one beside a Kippwerk that runs on: it ends at once.)
void RestartWhileEnding(const Setting& setting) {
    const bool byCloseRows[] = {true, false, true, false};  // WM_CLOSE, or "Kippwerk beenden"
    const auto place = PrepareCase(setting, "restart-while-ending");
    TargetWindow target;
    auto program = std::make_unique<KippwerkProcess>(place.Exe);
    program->WaitReady();
    int run = 0;
    for (const bool byClose : byCloseRows) {
        const std::string how = byClose ? "WM_CLOSE" : "\"Kippwerk beenden\"";
        if (byClose)
            Check(PostMessageW(program->MainWindow(), WM_CLOSE, 0, 0) != FALSE,
                  "WM_CLOSE could not be posted");
        else
            Choose(Beenden);
        // The next start comes once the last run says that it ends (or has
        // ended already), as a restart after its request does.
        Check(WaitFor([&] { return EndingSaid() || !program->Running(); }, 10000),
              "the last run did not say that it ends after " + how);
        auto next = std::make_unique<KippwerkProcess>(place.Exe);
        ExpectExit(*program, how);
        Check(WaitFor([&] { return next->MainWindow() != nullptr || !next->Running(); }, 20000) &&
                  next->Running(),
              "the start made as the last run ended by " + how + " did not stay (run " +
                  std::to_string(++run) + ")");
        next->WaitReady();
        program = std::move(next);
        ExpectToolTip(L"Kippwerk - Aktiv");  // no line that the hotkey is taken
    }
    target.ToForeground();
    PressHotKey();
    ExpectFlips(target, 1, true);
    ExitThroughMenu(*program);
}

}  // namespace

const std::vector<Case>& EndingCases() {
    static const std::vector<Case> cases = {
        {"close-while-menu-open", CloseWhileMenuOpen},
        {"exit-item-after-close-while-menu-open", ExitItemAfterCloseWhileMenuOpen},
        {"restart-while-ending-holds-hotkey", RestartWhileEnding},
    };
    return cases;
}

}  // namespace e2e
