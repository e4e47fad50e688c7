#pragma once
// Files and the Run values, as the cases read and write them.

#include <windows.h>

#include <optional>
#include <string>

namespace e2e {

std::optional<std::string> ReadFileBytes(const std::wstring& path);
void WriteFileBytes(const std::wstring& path, const std::string& bytes);
bool FileExists(const std::wstring& path);

struct RunValue {
    DWORD Type;
    DWORD Bytes;
    std::wstring Text;
};
// The "Kippwerk" value under the Run key of HKCU or HKLM, if there is one;
// a view (KEY_WOW64_32KEY, KEY_WOW64_64KEY) other than the driver's own when given.
std::optional<RunValue> ReadRunValue(bool allUsers, REGSAM view = 0);
void WriteRunValue(bool allUsers, const std::wstring& text, REGSAM view = 0);
// From both hives, and from both views of HKLM.
void DeleteRunValues();

}  // namespace e2e
