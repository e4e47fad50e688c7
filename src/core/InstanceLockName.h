#pragma once
// The name of the single-instance lock of one X display: "KippwerkMutex-0" for
// the local display 0. Any display string gives a plain file name, so that no
// value of DISPLAY can lead the lock out of its directory.

#include <string>
#include <string_view>

namespace kippwerk {

inline constexpr const char* kInstanceLockName = "KippwerkMutex";

// ":0", ":0.1" and "unix:0" share one name; other hosts get their own
// ("KippwerkMutex-remote.example-10"). Bytes outside A-Z, a-z, 0-9, ".", "-" and
// "_" are written as %XX; a long name is cut and ends in a hash of the whole.
std::string InstanceLockName(std::string_view display);

}  // namespace kippwerk
