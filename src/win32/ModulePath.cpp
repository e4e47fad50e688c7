/*
 * Finds the running executable's path and cuts paths down to their folder.
 */
#include "ModulePath.h"

#include "WindowsApi.h"

namespace kippwerk {

std::wstring ExecutablePath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD size = static_cast<DWORD>(path.size());
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), size);
        // A length equal to the buffer size means a truncated path, so 260, 520, 1040 characters
        // are tried in turn. A failed call returns 0 and ends the loop with an empty path.
        if (length < size) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);  // cut short: try a larger buffer
    }
}

std::wstring DirectoryOf(const std::wstring& path) {
    const auto end = path.find_last_of(L"\\:");
    return end == std::wstring::npos ? std::wstring{} : path.substr(0, end + 1);
}

}  // namespace kippwerk
