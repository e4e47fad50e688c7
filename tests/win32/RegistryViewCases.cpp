// The machine's Run key in the other registry view (WOW6432Node, where the
// 32-bit build keeps its value): a "Kippwerk" value there goes at every
// start, in every mode, also on a start that ends at once.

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

}  // namespace

const std::vector<Case>& RegistryViewCases() {
    static const std::vector<Case> cases = {
        {"run-value-in-other-view-goes-at-start", OtherViewValueGoes},
    };
    return cases;
}

}  // namespace e2e
