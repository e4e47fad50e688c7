#pragma once
// Desktop entry files (the Linux autostart entry): the Exec value and the file.

#include <optional>
#include <string>
#include <string_view>

namespace kippwerk {

// The Exec value that starts exactly this file: the path in double quotes with
// `"`, `` ` ``, `$`, `\` escaped and `%` doubled, then escaped as a string value.
std::string DesktopEntryExec(std::string_view executablePath);

// The program path that a launcher takes from an Exec value (the first
// argument), or nothing when the value is malformed.
std::optional<std::string> DesktopEntryExecProgram(std::string_view exec);

// A complete application entry for `name` that runs `exec`.
std::string AutostartDesktopEntry(std::string_view name, std::string_view exec);

// What an entry does at logon: whether it is switched off (Hidden=true, or
// X-GNOME-Autostart-enabled=false as GNOME's startup settings write it), and
// the program its Exec value starts.
struct DesktopEntryStart {
    bool Disabled = false;
    std::optional<std::string> Program;
};
DesktopEntryStart ReadDesktopEntryStart(std::string_view text);

// An entry that hides everybody's entry of the same file name from this user.
std::string HiddenDesktopEntry(std::string_view name);

}  // namespace kippwerk
