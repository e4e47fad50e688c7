// KippwerkDriver <Kippwerk.exe> <work directory> <suite or case>...
// A suite's name ("e2e", "faults") runs its cases but those that run only
// when named; a case's name runs that case. Prints one PASS or FAIL line per
// case, a FAIL with its reason; the exit code is the number of failures.

#include <windows.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "CaseTable.h"
#include "Desktop.h"

namespace {

std::string Narrow(const std::wstring& text) {
    return {text.begin(), text.end()};
}

struct Selected {
    const e2e::Case* Case;
    std::string Name;  // a name that matched nothing has no case
};

// The cases in the order they were named; each case once.
std::vector<Selected> Select(const std::vector<std::string>& names) {
    std::vector<Selected> selected;
    std::set<std::string> taken;
    const auto add = [&](const e2e::Case& testCase) {
        if (taken.insert(testCase.Name).second) selected.push_back({&testCase, testCase.Name});
    };
    for (const auto& name : names) {
        bool found = false;
        for (const auto& suite : e2e::CaseTable()) {
            for (const auto& testCase : suite.Cases()) {
                if (suite.Name == name && !testCase.OnlyWhenNamed) add(testCase);
                if (testCase.Name == name) add(testCase);
                found = found || suite.Name == name || testCase.Name == name;
            }
        }
        if (!found) selected.push_back({nullptr, name});
    }
    return selected;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 4) {
        std::fputs("usage: KippwerkDriver <Kippwerk.exe> <work directory> <suite or case>...\n",
                   stderr);
        return 2;
    }
    // Below a directory whose name is outside the ANSI code page.
    const e2e::Setting setting{argv[1], std::wstring(argv[2]) + L"\\Pr\u00FCfung \u03A9"};
    std::vector<std::string> names;
    for (int i = 3; i < argc; ++i) names.push_back(Narrow(argv[i]));

    int failures = 0;
    for (const auto& [testCase, name] : Select(names)) {
        try {
            e2e::Check(testCase != nullptr, "no such case or suite");
            testCase->Run(setting);
            std::printf("PASS %s\n", name.c_str());
        } catch (const std::exception& error) {
            std::printf("FAIL %s: %s\n", name.c_str(), error.what());
            ++failures;
        }
        std::fflush(stdout);
    }
    return failures;
}
