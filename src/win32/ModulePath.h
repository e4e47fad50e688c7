#pragma once
// Where the running executable lives: the settings file and the autostart
// command are derived from it.

#include <string>

namespace kippwerk {

// The full path of the process's own module, any length.
std::wstring ExecutablePath();

// Everything up to and including the last backslash or colon.
std::wstring DirectoryOf(const std::wstring& path);

}  // namespace kippwerk
