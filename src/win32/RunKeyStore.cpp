/*
 * Writes, removes and inspects the program's autostart value under the Run key. Open hands out a
 * RunKey that owns the registry handle and changes values through it. Inspect only reads: it
 * gathers what ReadRunValue finds into one AutostartEntry, for all users from the registry views
 * of both builds. RemoveFromOtherBuildsView deletes the value that a normal Open does not reach,
 * in the other build's view of the machine's hive.
 */
#include "RunKeyStore.h"

#include "WindowsApi.h"

#include <optional>
#include <string>

#include "RegistryView.h"
#include "Utf.h"

namespace kippwerk {

namespace {

constexpr const wchar_t* kRunKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// Owns the opened key and closes it when destroyed; copying is barred because two owners would
// close the same handle twice.
class RunKey : public IAutostartKey {
  public:
    explicit RunKey(HKEY key) : Key_(key) {}
    ~RunKey() override { RegCloseKey(Key_); }
    RunKey(const RunKey&) = delete;
    RunKey& operator=(const RunKey&) = delete;

    WriteResult SetValue(const std::string& name, const std::string& data) override {
        const std::wstring text = Utf16(data);
        // REG_SZ with its terminating NUL counted.
        const auto size = static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t));
        const LSTATUS status = RegSetValueExW(Key_, Utf16(name).c_str(), 0, REG_SZ,
                                              reinterpret_cast<const BYTE*>(text.c_str()), size);
        if (status == ERROR_SUCCESS) return WriteResult::Written;
        // Missing rights are told apart from other failures, so that the caller can react to each.
        return status == ERROR_ACCESS_DENIED ? WriteResult::NoRights : WriteResult::Failed;
    }

    void DeleteValue(const std::string& name) override {
        // The result is dropped: a value that does not exist is already as wanted.
        RegDeleteValueW(Key_, Utf16(name).c_str());
    }

  private:
    HKEY Key_;
};

}  // namespace

std::string RunKeyStore::Location(bool allUsers) const {
    return std::string(allUsers ? "HKEY_LOCAL_MACHINE\\" : "HKEY_CURRENT_USER\\") + Utf8(kRunKey);
}

namespace {

// The registry view that the other build of this program uses, as access flags; 0 for none.
REGSAM OtherBuildsAccess() {
    BOOL underWow64 = FALSE;
    // When the query fails, the process counts as not running under WOW64.
    if (!IsWow64Process(GetCurrentProcess(), &underWow64)) underWow64 = FALSE;
    const RegistryView view = OtherBuildsView(sizeof(void*) == 8, underWow64 != FALSE);
    if (view == RegistryView::None) return 0;
    return view == RegistryView::Bits32 ? KEY_WOW64_32KEY : KEY_WOW64_64KEY;
}

// The value's text, or nothing when there is no such value of a text type.
std::optional<std::wstring> ReadRunValue(HKEY hive, REGSAM view, const std::wstring& name,
                                         bool& present) {
    HKEY opened = nullptr;
    // Reading needs no more right than a standard user has on the machine's key.
    if (RegOpenKeyExW(hive, kRunKey, 0, KEY_QUERY_VALUE | view, &opened) != ERROR_SUCCESS)
        return std::nullopt;
    // Closes the key on every return below.
    const RunKey closer(opened);
    DWORD type = 0;
    DWORD size = 0;
    if (RegQueryValueExW(opened, name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
        return std::nullopt;
    // Set before the type is checked, so a value that is not text still counts as present. It is
    // never reset here, which lets a second view's lookup keep the first one's finding.
    present = true;
    // One character more than the reported size: 18 bytes make 10 characters, so the text stays
    // terminated even if it was stored without a NUL. A value that grew beyond this since the size
    // query fails the second read and gives nothing.
    std::wstring data(size / sizeof(wchar_t) + 1, L'\0');
    DWORD read = static_cast<DWORD>(data.size() * sizeof(wchar_t));
    if ((type != REG_SZ && type != REG_EXPAND_SZ) ||
        RegQueryValueExW(opened, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()),
                         &read) != ERROR_SUCCESS)
        return std::nullopt;
    // Cuts at the first NUL, or at the end of the bytes read when there is none.
    data.resize(wcsnlen(data.c_str(), read / sizeof(wchar_t)));
    return data;
}

// The program that a Run value starts: the path in double quotes, or up to the first blank.
std::wstring ProgramOf(const std::wstring& data) {
    // For "C:\k.exe" -x the closing quote is at index 9, so 8 characters from index 1 are taken:
    // C:\k.exe. Without a closing quote the whole rest is the program.
    if (!data.empty() && data[0] == L'"') {
        const auto close = data.find(L'"', 1);
        return data.substr(1, close == std::wstring::npos ? std::wstring::npos : close - 1);
    }
    return data.substr(0, data.find(L' '));
}

// Each field is joined by "or" with its earlier value, so a second view can add findings but not
// erase them. Empty data leaves Enabled as it was.
void Note(AutostartEntry& entry, const std::wstring& data, const std::wstring& wanted) {
    entry.Enabled = entry.Enabled || !data.empty();
    entry.StartsCommand =
        entry.StartsCommand ||
        CompareStringOrdinal(data.c_str(), static_cast<int>(data.size()), wanted.c_str(),
                             static_cast<int>(wanted.size()), TRUE) == CSTR_EQUAL;
    const std::wstring program = ProgramOf(data);
    entry.NamesExistingProgram =
        entry.NamesExistingProgram ||
        (!program.empty() && GetFileAttributesW(program.c_str()) != INVALID_FILE_ATTRIBUTES);
}

}  // namespace

AutostartEntry RunKeyStore::Inspect(bool allUsers, const std::string& name,
                                    const std::string& command) const {
    const std::wstring valueName = Utf16(name);
    const std::wstring wanted = Utf16(command);
    AutostartEntry entry;
    const HKEY hive = allUsers ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
    if (const auto data = ReadRunValue(hive, 0, valueName, entry.Present))
        Note(entry, *data, wanted);
    // The machine's values of both builds start at every logon: a 32-bit copy
    // sees the 64-bit one's only in the other view.
    if (const REGSAM other = OtherBuildsAccess(); allUsers && other != 0)
        if (const auto data = ReadRunValue(hive, other, valueName, entry.Present))
            Note(entry, *data, wanted);
    return entry;
}

// Creates the Run key if it is missing. Null means that it could not be opened for full access, as
// for a standard user on the machine's hive; otherwise the caller owns the result.
std::unique_ptr<IAutostartKey> RunKeyStore::Open(bool allUsers) {
    HKEY key = nullptr;
    const LSTATUS status =
        RegCreateKeyExW(allUsers ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER, kRunKey, 0, nullptr,
                        REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    if (status != ERROR_SUCCESS) return nullptr;
    return std::make_unique<RunKey>(key);
}

void RemoveFromOtherBuildsView(const std::string& name) {
    const REGSAM view = OtherBuildsAccess();
    if (view == 0) return;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kRunKey, 0, KEY_SET_VALUE | view, &key) != ERROR_SUCCESS)
        return;
    // The temporary RunKey takes over the handle and closes it at the end of this statement.
    RunKey(key).DeleteValue(name);
}

}  // namespace kippwerk
