#pragma once
// Menu changes that are in the settings file before any close.

#include <vector>

#include "DriverCases.h"

namespace e2e {

const std::vector<Case>& SavedAtOnceCases();

}  // namespace e2e
