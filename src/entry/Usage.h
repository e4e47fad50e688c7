#pragma once
// What the program says on a terminal: the usage for --help and the version.

#include <optional>
#include <string>

namespace kippwerk {

// The arguments that only ask for a text on stdout.
enum class InfoSwitch { None, Help, Version };

InfoSwitch ParseInfoSwitch(const std::string& argument1);

// The short usage: the start switches, where the settings live, the HotKey= line.
std::string UsageText(const std::string& settingsFile);

std::string VersionText();

// The line that names an argument that is none of the switches (a normal start
// all the same), or nothing for a switch, an empty argument or none.
std::optional<std::string> UnknownOptionLine(const std::string& argument);

}  // namespace kippwerk
