// A start without a stored "Autostart" changes no Run value and marks the
// mode that the values put in force; a stored mode already in force writes
// nothing; a refused change keeps the mark and says why. The exit stores the
// mode marked.

#include <windows.h>

#include <optional>
#include <string>

#include "CaseSteps.h"
#include "CaseTable.h"
#include "Desktop.h"
#include "Files.h"
#include "KippwerkProcess.h"
#include "MachineRunKey.h"

namespace e2e {

namespace {

using namespace steps;

const wchar_t* const kInstalled = L"\"C:\\Program Files\\Kippwerk\\Kippwerk.exe\"";
const wchar_t* const kInstalled32 = L"\"C:\\Program Files (x86)\\Kippwerk\\Kippwerk.exe\"";
// A copy that was removed since: its values are written anew once a mode is stored.
const wchar_t* const kRemoved = L"\"C:\\Kippwerk-entfernt\\Kippwerk.exe\"";

// The data of the three places a Run value can be; nothing where there is none.
struct RunValues {
    std::optional<std::wstring> User, Machine, Machine32;
    bool operator==(const RunValues&) const = default;
};

std::optional<std::wstring> TextOf(const std::optional<RunValue>& value) {
    if (!value) return std::nullopt;
    return value->Text;
}

RunValues ReadRunValues() {
    return {TextOf(ReadRunValue(false)), TextOf(ReadRunValue(true, KEY_WOW64_64KEY)),
            TextOf(ReadRunValue(true, KEY_WOW64_32KEY))};
}

void WriteRunValues(const RunValues& values) {
    DeleteRunValues();
    if (values.User) WriteRunValue(false, *values.User);
    if (values.Machine) WriteRunValue(true, *values.Machine, KEY_WOW64_64KEY);
    if (values.Machine32) WriteRunValue(true, *values.Machine32, KEY_WOW64_32KEY);
}

std::string Describe(const RunValues& values) {
    const auto one = [](const char* name, const std::optional<std::wstring>& value) {
        return std::string(name) + "=" + (value ? Narrow(*value) : std::string("none"));
    };
    return one("HKCU", values.User) + " " + one("HKLM", values.Machine) + " " +
           one("HKLM-32", values.Machine32);
}

MenuItem ItemOfMode(const char* mode) {
    return static_cast<MenuItem>(KeinAutostart + std::stoi(mode));
}

void ExpectUnchanged(const RunValues& before, const std::string& when) {
    const RunValues now = ReadRunValues();
    Check(now == before,
          when + ": the Run values changed to " + Describe(now) + " from " + Describe(before));
}

struct FirstStartRow {
    const char* Name;
    RunValues Values;  // "this" stands for the case's own program
    const char* Marked;
};

std::optional<std::wstring> Resolve(const std::optional<std::wstring>& value,
                                    const std::wstring& self) {
    if (value && *value == L"this") return self;
    return value;
}

void FirstStartChangesNoRunValue(const Setting& setting) {
    const FirstStartRow rows[] = {
        {"nothing", {}, "0"},
        // A removed copy's value starts nothing; the next start's stored mode clears it.
        {"user's value of a removed copy", {kRemoved, {}, {}}, "0"},
        {"machine's value", {{}, L"this", {}}, "2"},
        {"user's before machine's", {L"this", kInstalled, {}}, "1"},
        {"other build's view alone", {{}, {}, kInstalled32}, "0"},
    };
    const auto place = PrepareCase(setting, "first-start-changes-no-run-value");
    const std::wstring self = L"\"" + place.Exe + L"\"";
    for (const auto& row : rows) {
        const RunValues values{Resolve(row.Values.User, self), Resolve(row.Values.Machine, self),
                               Resolve(row.Values.Machine32, self)};
        WriteRunValues(values);
        DeleteFileW(place.Ini.c_str());
        {
            KippwerkProcess program(place.Exe);
            program.WaitReady();
            ExpectMarks(true, true, ItemOfMode(row.Marked));
            ExpectUnchanged(values, row.Name);
            ExitThroughMenu(program);
        }
        ExpectUnchanged(values, std::string(row.Name) + " after the exit");
        ExpectStored(place, {"1", "1", row.Marked});

        // The control: the next start has a stored mode, and puts it in force
        // in both views.
        KippwerkProcess program(place.Exe);
        program.WaitReady();
        ExpectRunValues(place, std::stoi(row.Marked));
        Check(!ReadRunValue(true, KEY_WOW64_32KEY), std::string(row.Name) +
                                                        ": the stored mode left the other "
                                                        "build's value");
        ExitThroughMenu(program);
    }
}

// No balloon now; the caller shows after it that one comes when it should.
void ExpectNoBalloon(const std::string& when) {
    const std::wstring balloon = ShellBalloonText();
    Check(balloon.empty(), when + " a balloon says: " + Narrow(balloon));
}

void ExpectBalloon(const std::wstring& part, const std::string& what) {
    std::wstring balloon;
    Check(WaitFor([&] { return !(balloon = ShellBalloonText()).empty(); }, 15000),
          "no balloon tells " + what);
    Check(balloon.find(part) != std::wstring::npos, "the balloon says: " + Narrow(balloon));
}

// A user without administrator rights, started by the machine's value.
void StandardUserStartedByMachineValue(const Setting& setting) {
    const auto place = PrepareCase(setting, "standard-user-started-by-machine-value");
    // As an installer may have written the path: in other letter case.
    std::wstring self = L"\"" + place.Exe + L"\"";
    CharUpperW(self.data());
    const RunValues values{{}, self, {}};
    WriteRunValues(values);
    ReadOnlyMachineRunKey readOnly;

    // The first start: nothing stored, the machine's value marked.
    {
        KippwerkProcess program(place.Exe);
        program.WaitReady();
        ExpectMarks(true, true, AutostartAlle);
        ExpectUnchanged(values, "the first start");
        ExitThroughMenu(program);
    }
    ExpectStored(place, {"1", "1", "2"});
    const auto stored = ReadFileBytes(place.Ini);

    // The next logon: the stored mode is in force, so nothing is written or told.
    KippwerkProcess program(place.Exe);
    program.WaitReady();
    ExpectMarks(true, true, AutostartAlle);
    ExpectNoBalloon("at a start with the mode in force");
    ExpectUnchanged(values, "a start with Autostart=2 stored");
    Check(ReadFileBytes(place.Ini) == stored, "the start wrote Kippwerk.ini");

    // The machine's value cannot go: the mark stays, and a balloon says why.
    Choose(KeinAutostart);
    ExpectBalloon(L"\u201EKein Autostart\u201C war nicht m\u00F6glich", "of the refused removal");
    ExpectBalloon(L"HKEY_LOCAL_MACHINE", "where the removal was refused");
    ExpectBalloon(L"Es bleibt bei \u201EAutostart f\u00FCr alle Benutzer\u201C",
                  "which mode stays in force");
    ExpectUnchanged(values, "the refused removal");
    ExpectMarks(true, true, AutostartAlle);
    ExpectStored(place, {"1", "1", "2"});  // saved at the click
    ExitThroughMenu(program);
    ExpectStored(place, {"1", "1", "2"});
}

}  // namespace

const std::vector<Case>& AutostartInForceCases() {
    static const std::vector<Case> cases = {
        {"first-start-changes-no-run-value", FirstStartChangesNoRunValue},
        {"standard-user-started-by-machine-value", StandardUserStartedByMachineValue},
    };
    return cases;
}

}  // namespace e2e
