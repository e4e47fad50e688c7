#pragma once
// The Windows installer under Wine: a silent install, the installed program
// at work, a silent uninstall that leaves only the user's settings file: the
// driver's suite "installer". KIPPWERK_SETUP names the installer and
// KIPPWERK_VERSION the version it should install.

#include <vector>

#include "DriverCases.h"

namespace e2e {

const std::vector<Case>& InstallerCases();

}  // namespace e2e
