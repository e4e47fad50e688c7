/*
 * Settles which path an INI file gets and opens a store on it. Up to three questions are asked, a
 * later one only when the earlier ones leave the place open: does the file stand beside the
 * executable, does that folder take a new file, and where is the roaming application data.
 * ChooseSettingsPlace turns the answers into a place. SettingsPath makes at most the folder, not
 * the settings file itself.
 */
#include "SettingsLocation.h"

#include "WindowsApi.h"

#include <shlobj.h>

#include "LongPath.h"
#include "ModulePath.h"
#include "SettingsPlace.h"
#include "Utf.h"
#include "WholeFileStore.h"

namespace kippwerk {

namespace {

bool Exists(const std::wstring& path) {
    return GetFileAttributesW(LongPath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Making a file is the one test that the rights, a read-only medium and the
// folder's attributes all answer.
bool FolderWritable(const std::wstring& folder) {
    const std::wstring probe =
        folder + L".Kippwerk-probe-" + std::to_wstring(GetCurrentProcessId()) + L".tmp";
    // CREATE_NEW cannot overwrite a file of that name, and delete-on-close makes CloseHandle
    // remove the probe, so no separate delete is needed.
    const HANDLE file = CreateFileW(LongPath(probe).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_EXISTS;
    CloseHandle(file);
    return true;
}

// The user's roaming application data, with its final backslash; empty when unknown.
std::wstring AppDataFolder() {
    std::wstring folder(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetEnvironmentVariableW(L"APPDATA", folder.data(), static_cast<DWORD>(folder.size()));
        // A value that fits returns its length without the NUL, one that does not returns the size
        // with it. With room for 260, a value of 300 characters returns 301, and the second pass
        // gets 300 < 301. An unset variable returns 0, which leaves the string empty and leads to
        // the shell's folder.
        if (length < folder.size()) {
            folder.resize(length);
            break;
        }
        folder.resize(length);  // the size it needs, with its NUL
    }
    if (folder.empty()) {
        folder.assign(MAX_PATH, L'\0');
        if (SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder.data()) !=
            S_OK)
            return {};
        folder.resize(folder.find(L'\0'));
    }
    if (!folder.empty() && folder.back() != L'\\') folder += L'\\';
    return folder;
}

}  // namespace

std::wstring SettingsPath(const std::string& title) {
    const std::wstring name = Utf16(title) + L".ini";
    const std::wstring folder = DirectoryOf(ExecutablePath());
    const std::wstring beside = folder + name;
    const bool fileBeside = Exists(beside);
    // A file already there spares the probe, so the folder is not touched on such a start.
    const bool writable = fileBeside || FolderWritable(folder);
    const std::wstring appData = fileBeside || writable ? std::wstring() : AppDataFolder();
    if (ChooseSettingsPlace(fileBeside, writable, !appData.empty()) ==
        SettingsPlace::BesideExecutable)
        return beside;
    const std::wstring own = appData + Utf16(title);
    CreateDirectoryW(LongPath(own).c_str(), nullptr);  // an existing folder is fine
    return own + L"\\" + name;
}

std::unique_ptr<IProfileStore> OpenSettingsStore(const std::wstring& path) {
    return std::make_unique<WholeFileStore>(path);
}

}  // namespace kippwerk
