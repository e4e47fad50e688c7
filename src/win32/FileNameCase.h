#pragma once
// Program names compared as Windows compares file names: without regard to
// letter case in any script ("überblick" names Überblick.exe).

#include <string>
#include <string_view>

namespace kippwerk {

// The name in upper case by the system's invariant rule: the key two names
// share when they name the same file.
std::string FileNameCaseKey(std::string_view utf8);

}  // namespace kippwerk
