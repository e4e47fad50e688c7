// KippwerkDriver <Kippwerk.exe> <work directory> <case>...
// Runs the named cases (when none is named, all that need no set-up of their
// own; the fault cases only by name) and prints one PASS or FAIL line each;
// the exit code is the number of failures.

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "Desktop.h"
#include "DriverCases.h"
#include "FaultCases.h"

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) {
        std::fputs("usage: KippwerkDriver <Kippwerk.exe> <work directory> [case...]\n", stderr);
        return 2;
    }
    // Below a directory whose name is outside the ANSI code page.
    const e2e::Setting setting{argv[1], std::wstring(argv[2]) + L"\\Pr\u00FCfung \u03A9"};
    std::vector<std::string> wanted;
    for (int i = 3; i < argc; ++i) {
        std::wstring name = argv[i];
        wanted.emplace_back(name.begin(), name.end());
    }

    std::vector<e2e::Case> cases = e2e::Cases();
    for (const auto* faults : {&e2e::DamagedFileCases(), &e2e::RaceCases()})
        for (auto testCase : *faults) {
            testCase.OnlyWhenNamed = true;
            cases.push_back(std::move(testCase));
        }

    int failures = 0;
    int run = 0;
    for (const auto& testCase : cases) {
        const bool named = std::find(wanted.begin(), wanted.end(), testCase.Name) != wanted.end();
        if (wanted.empty() ? testCase.OnlyWhenNamed : !named) continue;
        ++run;
        try {
            testCase.Run(setting);
            std::printf("PASS %s\n", testCase.Name.c_str());
        } catch (const std::exception& error) {
            std::printf("FAIL %s: %s\n", testCase.Name.c_str(), error.what());
            ++failures;
        }
        std::fflush(stdout);
    }
    if (run == 0) {
        std::fputs("no such case\n", stderr);
        return 2;
    }
    return failures;
}
