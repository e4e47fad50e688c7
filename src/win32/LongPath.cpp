/*
 * Adds the extended-length prefix by looking at the text alone.
 */
#include "LongPath.h"

namespace kippwerk {

std::wstring LongPath(const std::wstring& fullPath) {
    // Tested before the UNC case, because these prefixes begin with two backslashes too.
    if (fullPath.starts_with(L"\\\\?\\") || fullPath.starts_with(L"\\\\.\\")) return fullPath;
    if (fullPath.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + fullPath.substr(2);
    return L"\\\\?\\" + fullPath;
}

}  // namespace kippwerk
