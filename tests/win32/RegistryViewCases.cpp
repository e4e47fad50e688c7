// The machine's Run key in the other registry view (WOW6432Node, where the
// 32-bit build keeps its value): a "Kippwerk" value there goes at every
// start with a stored mode, also on a start that ends at once; a start
// without one leaves it.

#include <windows.h>

#include "CaseSteps.h"
#include "CaseTable.h"
#include "Desktop.h"
#include "Files.h"

namespace e2e {

namespace {

using namespace steps;

struct ViewRow {
    int Mode;
    const wchar_t* Arguments;
};

void OtherViewValueGoes(const Setting& setting) {
    const ViewRow rows[] = {{0, L""}, {1, L""}, {2, L""}, {1, L"/KippSetAndTerminate"}};
    const auto place = PrepareCase(setting, "run-value-in-other-view");
    for (const auto& row : rows) {
        const std::string name = "mode " + std::to_string(row.Mode) + " " + Narrow(row.Arguments);
        WriteFileBytes(place.Ini, "[General]\r\nAutostart=" + std::to_string(row.Mode) + "\r\n");
        DeleteRunValues();
        WriteRunValue(true, L"\"C:\\Program Files (x86)\\Kippwerk\\Kippwerk.exe\"",
                      KEY_WOW64_32KEY);
        Check(ReadRunValue(true, KEY_WOW64_32KEY).has_value() &&
                  !ReadRunValue(true, KEY_WOW64_64KEY).has_value(),
              "the two registry views are not apart here");

        KippwerkProcess program(place.Exe, row.Arguments);
        if (*row.Arguments)
            ExpectExit(program, Narrow(row.Arguments));
        else
            program.WaitReady();
        Check(WaitFor([] { return !ReadRunValue(true, KEY_WOW64_32KEY).has_value(); }, 10000),
              name + ": the value in the 32-bit view is still there");
        ExpectRunValues(place, row.Mode);
        if (!*row.Arguments) ExitThroughMenu(program);
    }
}

// A copy from the zip started from another folder, beside an installed one,
// with no settings file of its own: the installed copy's values stay, in both
// views. The exit stores the mode they put in force.
void PortableCopyChangesNoRunValue(const Setting& setting) {
    const std::wstring installed = L"\"C:\\Program Files\\Kippwerk\\Kippwerk.exe\"";
    const std::wstring installed32 = L"\"C:\\Program Files (x86)\\Kippwerk\\Kippwerk.exe\"";
    const auto place = PrepareCase(setting, "portable-copy-beside-an-installed-one");
    // The installed copy is there: its values start it at logon.
    CreateDirectoryW(L"C:\\Program Files\\Kippwerk", nullptr);
    WriteFileBytes(L"C:\\Program Files\\Kippwerk\\Kippwerk.exe", "MZ");
    WriteRunValue(true, installed, KEY_WOW64_64KEY);
    WriteRunValue(true, installed32, KEY_WOW64_32KEY);
    const auto unchanged = [&] {
        const auto machine = ReadRunValue(true, KEY_WOW64_64KEY);
        const auto machine32 = ReadRunValue(true, KEY_WOW64_32KEY);
        return machine && machine->Text == installed && machine32 &&
               machine32->Text == installed32 && !ReadRunValue(false);
    };
    {
        KippwerkProcess program(place.Exe);
        program.WaitReady();
        ExpectMarks(true, true, AutostartAlle);
        Check(unchanged(), "the start of the copy changed the installed copy's Run values");
        ExitThroughMenu(program);
    }
    Check(unchanged(), "the exit of the copy changed the installed copy's Run values");
    ExpectStored(place, {"1", "1", "2"});  // marked: the machine's value starts Kippwerk
    // Its next start finds the stored mode in force through the installed copy,
    // which exists: nothing is written, in neither view.
    {
        KippwerkProcess program(place.Exe);
        program.WaitReady();
        ExpectMarks(true, true, AutostartAlle);
        Check(unchanged(), "the second start of the copy changed the installed copy's Run values");
        ExitThroughMenu(program);
    }
    Check(unchanged(), "the second exit of the copy changed the installed copy's Run values");
    DeleteFileW(L"C:\\Program Files\\Kippwerk\\Kippwerk.exe");
    // The control: a copy with a stored mode of its own puts it in force in both views.
    WriteFileBytes(place.Ini, "[General]\r\nAutostart=0\r\n");
    KippwerkProcess program(place.Exe);
    program.WaitReady();
    ExpectRunValues(place, 0);
    Check(!ReadRunValue(true, KEY_WOW64_32KEY), "the stored mode left the other build's value");
    ExitThroughMenu(program);
}

}  // namespace

const std::vector<Case>& RegistryViewCases() {
    static const std::vector<Case> cases = {
        {"run-value-in-other-view-goes-at-start", OtherViewValueGoes},
        {"portable-copy-changes-no-run-value", PortableCopyChangesNoRunValue},
    };
    return cases;
}

}  // namespace e2e
