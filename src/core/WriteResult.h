#pragma once
// How a write of a file or a store went, and how a user is told why it failed.

#include <string>
#include <string_view>
#include <system_error>

namespace kippwerk {

enum class WriteResult {
    Written,
    // The folder (or the store) may not be changed by this user.
    NoRights,
    // The file itself may not be written.
    ReadOnlyFile,
    NoSpace,
    // The file exists but could not be read: writing it would lose what it holds.
    Unreadable,
    // Anything else.
    Failed,
};

// The result that a system error stands for; an empty code is Written.
WriteResult WriteResultOf(const std::error_code& error);

// Why the settings file `path` could not be saved, in German: the text after
// "Die Einstellungen konnten nicht gespeichert werden: ".
std::string SaveFailureText(WriteResult result, std::string_view path);

// Why an autostart entry in `location` (a folder, a registry key) could not be
// written or removed, in German: the text after "… war nicht möglich: ".
std::string AutostartFailureText(WriteResult result, std::string_view location);

}  // namespace kippwerk
