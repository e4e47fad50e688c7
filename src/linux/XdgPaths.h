#pragma once
// Where the program keeps its files, by the XDG base directory rules.

#include <filesystem>
#include <string>

namespace kippwerk {

// $XDG_CONFIG_HOME, or ~/.config.
std::filesystem::path ConfigHome();

// The settings file of that title: <title>.ini in ConfigHome().
std::filesystem::path SettingsPath(const std::string& title);

// The first directory of $XDG_CONFIG_DIRS, or /etc/xdg.
std::filesystem::path FirstConfigDir();

// $XDG_RUNTIME_DIR; where it is unset, /tmp/kippwerk-<uid>, created 0700 and
// accepted only when it is a real directory of this user that nobody else may
// enter. Empty when no such directory can be had.
std::filesystem::path RuntimeDir();

// `dir`, created 0700 when missing, and accepted only when it is a real
// directory of this user that nobody else may enter; empty otherwise.
std::filesystem::path PrivateDirectory(const std::filesystem::path& dir);

// The running executable, as /proc/self/exe names it.
std::string ExecutablePath();

}  // namespace kippwerk
