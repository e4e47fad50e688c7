// A menu change is in Kippwerk.ini while the program still runs, so that a
// kill ("Task beenden", taskkill /F) loses nothing, and the next start keeps
// the autostart entry that was chosen.

#include <windows.h>

#include "CaseSteps.h"
#include "Desktop.h"
#include "Files.h"
#include "SavedAtOnceCases.h"

namespace e2e {

namespace {

using namespace steps;

bool FileHolds(const Place& place, const Stored& expected) {
    const auto bytes = ReadFileBytes(place.Ini);
    return bytes && ReadStored(FileText(*bytes)) == expected;
}

std::string FileNow(const Place& place) {
    const auto bytes = ReadFileBytes(place.Ini);
    return bytes ? Describe(ReadStored(FileText(*bytes))) : "no file";
}

void MenuChangeSurvivesAKill(const Setting& setting) {
    const auto place = PrepareCase(setting, "menu-change-survives-a-kill");
    DeleteFileW(place.Ini.c_str());
    {
        KippwerkProcess program(place.Exe);
        program.WaitReady();
        Check(!ReadFileBytes(place.Ini), "the start wrote Kippwerk.ini");
        const struct {
            MenuItem Item;
            Stored Expected;
        } steps[] = {
            {Sound, {"0", "1", "0"}},
            {AutostartBenutzer, {"0", "1", "1"}},
            {Aktiv, {"0", "0", "1"}},
        };
        for (const auto& step : steps) {
            Choose(step.Item);
            Check(WaitFor([&] { return FileHolds(place, step.Expected); }, 30000),
                  "Kippwerk.ini holds " + FileNow(place) + " while running, expected " +
                      Describe(step.Expected));
        }
        Check(program.Running(), "Kippwerk ended");
    }  // ended by TerminateProcess, as "taskkill /F" does: no code of it runs

    Check(FileHolds(place, {"0", "0", "1"}), "after the kill Kippwerk.ini holds " + FileNow(place));
    KippwerkProcess program(place.Exe);
    program.WaitReady();
    ExpectToolTip(L"Kippwerk - Inaktiv");
    ExpectRunValues(place, 1);  // the start applies the mode chosen before the kill
    ExitThroughMenu(program);
    Check(FileHolds(place, {"0", "0", "1"}), "after the exit Kippwerk.ini holds " + FileNow(place));
}

}  // namespace

const std::vector<Case>& SavedAtOnceCases() {
    static const std::vector<Case> cases = {
        {"menu-change-survives-a-kill", MenuChangeSurvivesAKill},
    };
    return cases;
}

}  // namespace e2e
