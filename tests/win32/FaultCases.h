#pragma once
// The cases of damaged settings files, races and crashes: the "faults" suite.

#include <vector>

#include "DriverCases.h"

namespace e2e {

// Kippwerk started on settings files that are damaged, huge, oddly encoded or out of reach.
const std::vector<Case>& DamagedFileCases();
// Starts at the same moment, a run killed, the shell lost, a window gone at the press.
const std::vector<Case>& RaceCases();
// A run killed while it replaces a settings file of a hundred megabytes.
const std::vector<Case>& LargeSaveCases();

}  // namespace e2e
