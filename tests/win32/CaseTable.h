#pragma once
// Every case the driver knows, by suite. A source file of cases adds one row
// to the table in CaseTable.cpp.

#include <string>
#include <vector>

#include "DriverCases.h"

namespace e2e {

struct Suite {
    std::string Name;  // "e2e" or "faults": what run-e2e.sh and run-faults.sh name
    const std::vector<Case>& (*Cases)();
};

const std::vector<Suite>& CaseTable();

// Lists of cases in source files of their own.
const std::vector<Case>& SettingsPlaceCases();     // SettingsPlaceCases.cpp
const std::vector<Case>& RegistryViewCases();      // RegistryViewCases.cpp
const std::vector<Case>& EndingCases();            // EndingCases.cpp
const std::vector<Case>& AutostartInForceCases();  // AutostartInForceCases.cpp
const std::vector<Case>& RulesCases();             // RulesCases.cpp

}  // namespace e2e
