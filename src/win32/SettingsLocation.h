#pragma once
// Where the settings file is, and the store that reaches it.

#include <memory>
#include <string>

#include "IniFile.h"

namespace kippwerk {

// "<title>.ini" beside the executable; where that folder cannot be written
// and holds no such file, "%APPDATA%\<title>\<title>.ini", its folder made.
std::wstring SettingsPath(const std::string& title);

// The core's INI editor over the whole file, at a path of any length.
std::unique_ptr<IProfileStore> OpenSettingsStore(const std::wstring& path);

}  // namespace kippwerk
