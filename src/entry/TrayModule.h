#pragma once
// The tray program lives in a module of its own, loaded only when it runs:
// a one-shot start loads none of the toolkit's libraries.

#include <filesystem>
#include <vector>

namespace kippwerk {

// Where the module is looked for, in order, for the program at `executable`:
// beside it (the build tree), then where the installation puts it; only there
// when the program's own place is not known.
std::vector<std::filesystem::path> TrayModuleCandidates(const std::filesystem::path& executable);

// Loads the module and runs the tray program in it; throws, saying why, when
// the module is missing or cannot be loaded.
int RunTrayModule(int argc, char* argv[]);

}  // namespace kippwerk
