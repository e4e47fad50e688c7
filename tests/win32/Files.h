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
// The "Kippwerk" value under the Run key of HKCU or HKLM, if there is one.
std::optional<RunValue> ReadRunValue(bool allUsers);
void WriteRunValue(bool allUsers, const std::wstring& text);
void DeleteRunValues();

}  // namespace e2e
