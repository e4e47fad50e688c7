#include "RunKeyStore.h"

#include "WindowsApi.h"

#include "RegistryView.h"
#include "Utf.h"

namespace kippwerk {

namespace {

constexpr const wchar_t* kRunKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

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
        return status == ERROR_ACCESS_DENIED ? WriteResult::NoRights : WriteResult::Failed;
    }

    void DeleteValue(const std::string& name) override {
        RegDeleteValueW(Key_, Utf16(name).c_str());
    }

  private:
    HKEY Key_;
};

}  // namespace

std::string RunKeyStore::Location(bool allUsers) const {
    return std::string(allUsers ? "HKEY_LOCAL_MACHINE\\" : "HKEY_CURRENT_USER\\") + Utf8(kRunKey);
}

AutostartEntry RunKeyStore::Inspect(bool allUsers, const std::string& name,
                                    const std::string& command) const {
    HKEY opened = nullptr;
    // Reading needs no more right than a standard user has on the machine's key.
    if (RegOpenKeyExW(allUsers ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER, kRunKey, 0,
                      KEY_QUERY_VALUE, &opened) != ERROR_SUCCESS)
        return {};
    const RunKey closer(opened);
    const HKEY key = opened;
    const std::wstring valueName = Utf16(name);
    DWORD type = 0;
    DWORD size = 0;
    AutostartEntry entry;
    if (RegQueryValueExW(key, valueName.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
        entry.Present = true;
        std::wstring data(size / sizeof(wchar_t) + 1, L'\0');
        DWORD read = static_cast<DWORD>(data.size() * sizeof(wchar_t));
        if ((type == REG_SZ || type == REG_EXPAND_SZ) &&
            RegQueryValueExW(key, valueName.c_str(), nullptr, &type,
                             reinterpret_cast<BYTE*>(data.data()), &read) == ERROR_SUCCESS) {
            data.resize(wcsnlen(data.c_str(), read / sizeof(wchar_t)));
            entry.Enabled = !data.empty();
            const std::wstring wanted = Utf16(command);
            entry.StartsCommand =
                CompareStringOrdinal(data.c_str(), static_cast<int>(data.size()), wanted.c_str(),
                                     static_cast<int>(wanted.size()), TRUE) == CSTR_EQUAL;
        }
    }
    return entry;
}

std::unique_ptr<IAutostartKey> RunKeyStore::Open(bool allUsers) {
    HKEY key = nullptr;
    const LSTATUS status =
        RegCreateKeyExW(allUsers ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER, kRunKey, 0, nullptr,
                        REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    if (status != ERROR_SUCCESS) return nullptr;
    return std::make_unique<RunKey>(key);
}

void RemoveFromOtherBuildsView(const std::string& name) {
    BOOL underWow64 = FALSE;
    if (!IsWow64Process(GetCurrentProcess(), &underWow64)) underWow64 = FALSE;
    const RegistryView view = OtherBuildsView(sizeof(void*) == 8, underWow64 != FALSE);
    if (view == RegistryView::None) return;
    HKEY key = nullptr;
    const REGSAM access =
        KEY_SET_VALUE | (view == RegistryView::Bits32 ? KEY_WOW64_32KEY : KEY_WOW64_64KEY);
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kRunKey, 0, access, &key) != ERROR_SUCCESS) return;
    RunKey(key).DeleteValue(name);
}

}  // namespace kippwerk
