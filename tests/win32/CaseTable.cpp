#include "CaseTable.h"

#include "FaultCases.h"

namespace e2e {

const std::vector<Suite>& CaseTable() {
    static const std::vector<Suite> table = {
        {"e2e", Cases},
        {"e2e", UserWindowCases},
        {"faults", DamagedFileCases},
        {"faults", RaceCases},
    };
    return table;
}

}  // namespace e2e
