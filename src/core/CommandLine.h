#pragma once
// The command line: the runtime's splitting rules and the two switches.

#include <string>
#include <string_view>

namespace kippwerk {

// Argument `index` of a whole command line (argument 0 is the program): runs of
// codes 1-32 separate, double quotes group and are dropped, no escapes; a
// missing argument is empty. Works on UTF-8, whose multi-byte units are all >= 0x80.
std::string CommandLineArgument(std::string_view commandLine, int index);

enum class StartSwitch { None, KippSet, KippSetAndTerminate };

// Argument 1 compared whole and case-sensitively.
StartSwitch ParseStartSwitch(std::string_view argument1);

}  // namespace kippwerk
