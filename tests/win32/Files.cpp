/*
 * Reads and writes whole files as raw bytes, and the "Kippwerk" autostart value in the registry,
 * so that cases can prepare a state and check what the program left. Nothing is cached: each call
 * opens its own handle or key and closes it again, so a poll sees the current state. A missing
 * file or value comes back as an empty optional, while a file or key that can't be opened for
 * writing goes to Check.
 */
#include "Files.h"

#include <vector>

#include "Desktop.h"

namespace e2e {

namespace {
constexpr const wchar_t* kRunKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
HKEY Hive(bool allUsers) {
    return allUsers ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
}
}  // namespace

std::optional<std::string> ReadFileBytes(const std::wstring& path) {
    // Sharing for writing lets the open succeed while another process still has the file open to
    // write.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    std::string bytes;
    char buffer[4096];
    DWORD read = 0;
    // At the end of the file ReadFile succeeds with 0 bytes: 5000 bytes come as 4096, 904, then 0.
    // An empty file thus gives an empty string, not nullopt.
    while (ReadFile(file, buffer, sizeof(buffer), &read, nullptr) && read > 0)
        bytes.append(buffer, read);
    CloseHandle(file);
    return bytes;
}

void WriteFileBytes(const std::wstring& path, const std::string& bytes) {
    // CREATE_ALWAYS drops the old content, so a shorter text leaves no tail of a longer one.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    Check(file != INVALID_HANDLE_VALUE, "a test file could not be written");
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

bool FileExists(const std::wstring& path) {
    // True for a directory too.
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::optional<RunValue> ReadRunValue(bool allUsers, REGSAM view) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(Hive(allUsers), kRunKey, 0, KEY_QUERY_VALUE | view, &key) != ERROR_SUCCESS)
        return std::nullopt;
    DWORD type = 0;
    DWORD bytes = 0;
    std::optional<RunValue> result;
    if (RegQueryValueExW(key, L"Kippwerk", nullptr, &type, nullptr, &bytes) == ERROR_SUCCESS) {
        // The size is in bytes; the extra zeroed element ends the text even if the value was
        // stored without a terminator. 10 bytes give 6 elements.
        std::vector<wchar_t> data(bytes / sizeof(wchar_t) + 1, L'\0');
        RegQueryValueExW(key, L"Kippwerk", nullptr, &type, reinterpret_cast<BYTE*>(data.data()),
                         &bytes);
        result = RunValue{type, bytes, std::wstring(data.data())};
    }
    RegCloseKey(key);
    return result;
}

void WriteRunValue(bool allUsers, const std::wstring& text, REGSAM view) {
    HKEY key = nullptr;
    Check(RegCreateKeyExW(Hive(allUsers), kRunKey, 0, nullptr, 0, KEY_SET_VALUE | view, nullptr,
                          &key, nullptr) == ERROR_SUCCESS,
          "the Run key could not be opened");
    // The size counts bytes with the terminator: 3 characters make 8.
    RegSetValueExW(key, L"Kippwerk", 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
}

void DeleteRunValues() {
    const struct {
        bool AllUsers;
        // HKLM's Software key is separate for 64-bit and 32-bit programs, so each view is opened
        // by name.
        REGSAM View;
    } places[] = {{false, 0}, {true, KEY_WOW64_64KEY}, {true, KEY_WOW64_32KEY}};
    for (const auto& place : places) {
        HKEY key = nullptr;
        // A missing key or value is passed over, so this also works when nothing was registered.
        if (RegOpenKeyExW(Hive(place.AllUsers), kRunKey, 0, KEY_SET_VALUE | place.View, &key) ==
            ERROR_SUCCESS) {
            RegDeleteValueW(key, L"Kippwerk");
            RegCloseKey(key);
        }
    }
}

}  // namespace e2e
