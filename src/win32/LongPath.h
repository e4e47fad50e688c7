#pragma once
// Paths longer than MAX_PATH: the file functions take them with the "\\?\" prefix.

#include <string>

namespace kippwerk {

// A full path in the form that the file functions take at any length:
// "C:\x" becomes "\\?\C:\x", "\\server\share\x" becomes "\\?\UNC\server\share\x".
std::wstring LongPath(const std::wstring& fullPath);

}  // namespace kippwerk
