/*
 * Joins the separate lists of cases into suites: rows that share a name run together when that
 * name is given, in the order of the rows, and each list is fetched through its function.
 */
#include "CaseTable.h"

#include "FaultCases.h"
#include "InstallerCases.h"
#include "SavedAtOnceCases.h"

namespace e2e {

const std::vector<Suite>& CaseTable() {
    static const std::vector<Suite> table = {
        {"e2e", Cases},
        {"e2e", SettingsPlaceCases},
        {"e2e", RegistryViewCases},
        {"e2e", AutostartInForceCases},
        {"e2e", HotKeyChoiceCases},
        {"e2e", UserWindowCases},
        {"faults", DamagedFileCases},
        {"faults", RaceCases},
        {"faults", LargeSaveCases},
        {"installer", InstallerCases},
        {"e2e", SavedAtOnceCases},
        {"e2e", EndingCases},
        {"e2e", RulesCases},
    };
    return table;
}

}  // namespace e2e
