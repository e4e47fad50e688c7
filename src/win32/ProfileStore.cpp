/*
 * Reads and writes single settings through the Windows private-profile functions, converting
 * between the program's UTF-8 and the system's UTF-16 at each call.
 */
#include "ProfileStore.h"

#include "WindowsApi.h"

#include "Utf.h"

namespace kippwerk {

namespace {

constexpr DWORD kValueBufferLength = 2048;

}  // namespace

std::string ProfileStore::ReadString(std::string_view section, std::string_view key) {
    std::wstring value(kValueBufferLength, L'\0');
    // The empty default makes a missing key read like an empty value. The returned length leaves
    // out the NUL, so a longer value is cut to 2047 characters.
    const DWORD length = GetPrivateProfileStringW(Utf16(section).c_str(), Utf16(key).c_str(), L"",
                                                  value.data(), kValueBufferLength, Path_.c_str());
    value.resize(length);
    return Utf8(value);
}

bool ProfileStore::WriteString(std::string_view section, std::string_view key,
                               std::string_view value) {
    return WritePrivateProfileStringW(Utf16(section).c_str(), Utf16(key).c_str(),
                                      Utf16(value).c_str(), Path_.c_str()) != 0;
}

void ProfileStore::Flush() {
    // With all three names null the call writes no value; it asks Windows to flush its cached copy
    // of the file.
    WritePrivateProfileStringW(nullptr, nullptr, nullptr, Path_.c_str());
}

std::string ProfileStore::FileName() const {
    return Utf8(Path_);
}

}  // namespace kippwerk
