#include "InstallerCases.h"

#include <shlobj.h>
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "CaseSteps.h"
#include "Desktop.h"
#include "Files.h"
#include "KippwerkProcess.h"
#include "SettingsFileText.h"
#include "TargetWindow.h"

namespace e2e {

namespace {

using steps::Narrow;

constexpr const wchar_t* kUninstallKey =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Kippwerk";

// One way to install: the switches and where the files and entries go.
struct Installation {
    const char* Name;
    const wchar_t* Switches;
    bool AllUsers;
};

std::wstring Environment(const wchar_t* name) {
    std::wstring value(32768, L'\0');
    const DWORD length = GetEnvironmentVariableW(name, value.data(), DWORD(value.size()));
    Check(length > 0 && length < value.size(), "the environment does not name " + Narrow(name));
    value.resize(length);
    return value;
}

std::wstring Folder(int csidl) {
    wchar_t path[MAX_PATH] = {};
    Check(SUCCEEDED(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path)),
          "a shell folder is unknown");
    return path;
}

std::wstring InstallDir(const Installation& how) {
    return how.AllUsers ? Folder(CSIDL_PROGRAM_FILES) + L"\\Kippwerk"
                        : Folder(CSIDL_LOCAL_APPDATA) + L"\\Programs\\Kippwerk";
}

std::wstring Shortcut(const Installation& how) {
    return Folder(how.AllUsers ? CSIDL_COMMON_PROGRAMS : CSIDL_PROGRAMS) + L"\\Kippwerk.lnk";
}

HKEY Hive(const Installation& how) {
    return how.AllUsers ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
}

std::optional<std::wstring> UninstallValue(HKEY hive, const wchar_t* name) {
    wchar_t data[1024] = {};
    DWORD bytes = sizeof(data) - sizeof(wchar_t);
    if (RegGetValueW(hive, kUninstallKey, name, RRF_RT_REG_SZ, nullptr, data, &bytes) !=
        ERROR_SUCCESS)
        return std::nullopt;
    return std::wstring(data);
}

bool UninstallKeyExists(HKEY hive) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(hive, kUninstallKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

// Runs a program with arguments and waits for its end; its exit code.
DWORD RunToEnd(const std::wstring& exe, const std::wstring& arguments, DWORD timeoutMs) {
    std::wstring commandLine = L"\"" + exe + L"\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    Check(CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                         nullptr, &startup, &info) != FALSE,
          Narrow(exe) + " could not be started");
    CloseHandle(info.hThread);
    const bool ended =
        WaitFor([&] { return WaitForSingleObject(info.hProcess, 0) != WAIT_TIMEOUT; }, timeoutMs);
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(info.hProcess, &code);
    if (!ended) TerminateProcess(info.hProcess, 99);
    CloseHandle(info.hProcess);
    Check(ended, Narrow(exe) + " did not end");
    return code;
}

std::wstring FileVersion(const std::wstring& exe) {
    const DWORD size = GetFileVersionInfoSizeW(exe.c_str(), nullptr);
    Check(size > 0, "the installed Kippwerk.exe has no version block");
    std::vector<char> block(size);
    Check(GetFileVersionInfoW(exe.c_str(), 0, size, block.data()) != FALSE,
          "the version block cannot be read");
    void* value = nullptr;
    UINT length = 0;
    Check(VerQueryValueW(block.data(), L"\\StringFileInfo\\040704B0\\ProductVersion", &value,
                         &length) &&
              length > 0,
          "the version block has no product version");
    return static_cast<const wchar_t*>(value);
}

// No earlier installation in either place, and no Run values.
void Clear() {
    for (const bool allUsers : {false, true}) {
        const Installation how{"", L"", allUsers};
        const std::wstring dir = InstallDir(how);
        for (const wchar_t* file : {L"\\Kippwerk.exe", L"\\Deinstallieren.exe", L"\\Kippwerk.ini"})
            DeleteFileW((dir + file).c_str());
        RemoveDirectoryW(dir.c_str());
        DeleteFileW(Shortcut(how).c_str());
        RegDeleteTreeW(Hive(how), kUninstallKey);
    }
    DeleteRunValues();
}

void ExpectInstalled(const Installation& how, const std::wstring& version) {
    const std::wstring dir = InstallDir(how);
    const std::wstring exe = dir + L"\\Kippwerk.exe";
    Check(FileExists(exe), "no Kippwerk.exe in " + Narrow(dir));
    Check(FileExists(dir + L"\\Deinstallieren.exe"), "no uninstaller in " + Narrow(dir));
    Check(FileExists(Shortcut(how)), "no Start-menu shortcut " + Narrow(Shortcut(how)));
    Check(FileVersion(exe) == version + L".0",
          "the installed program's version is " + Narrow(FileVersion(exe)));

    const HKEY hive = Hive(how);
    const HKEY other = how.AllUsers ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
    Check(!UninstallKeyExists(other), "an uninstall entry in the other hive");
    struct Expected {
        const wchar_t* Name;
        std::wstring Value;
    };
    const std::vector<Expected> entry = {
        {L"DisplayName", L"Kippwerk"},
        {L"DisplayVersion", version},
        {L"Publisher", L"Kippwerk-Entwickler"},
        {L"DisplayIcon", L"\"" + exe + L"\",0"},
        {L"InstallLocation", dir},
        {L"UninstallString", L"\"" + dir + L"\\Deinstallieren.exe\""},
    };
    for (const auto& [name, value] : entry) {
        const auto found = UninstallValue(hive, name);
        Check(found == value, "the uninstall entry's " + Narrow(name) + " is " +
                                  (found ? "\"" + Narrow(*found) + "\"" : "missing") + ", not \"" +
                                  Narrow(value) + "\"");
    }
}

void InstallRunUninstall(const Installation& how) {
    const std::wstring setup = Environment(L"KIPPWERK_SETUP");
    const std::wstring version = Environment(L"KIPPWERK_VERSION");
    Clear();

    const DWORD installed = RunToEnd(setup, how.Switches, 180000);
    Check(installed == 0, "the silent install ended with exit code " + std::to_string(installed));
    ExpectInstalled(how, version);

    const std::wstring dir = InstallDir(how);
    const steps::Place place{dir, dir + L"\\Kippwerk.exe", dir + L"\\Kippwerk.ini"};
    // A Run value of another copy of Kippwerk is the user's and outlives the uninstall.
    const std::wstring otherCopy = L"\"C:\\Portable\\Kippwerk.exe\"";
    TargetWindow target;
    KippwerkProcess program(place.Exe);
    program.WaitReady();
    target.ToForeground();
    PressHotKey();
    Check(WaitFor([&] { return target.Flips() >= 1; }, 10000) && target.TopMost(),
          "the installed program did not flip the window");
    steps::Choose(how.AllUsers ? steps::AutostartAlle : steps::AutostartBenutzer);
    Check(WaitFor([&] { return ReadRunValue(how.AllUsers).has_value(); }, 10000),
          "the installed program wrote no Run value");
    steps::ExpectRunValues(place, how.AllUsers ? 2 : 1);
    if (how.AllUsers) WriteRunValue(false, otherCopy);

    // Kippwerk still runs: the uninstaller ends it so that it saves.
    const auto uninstallString = UninstallValue(Hive(how), L"UninstallString");
    Check(uninstallString.has_value(), "no UninstallString");
    RunToEnd(place.Dir + L"\\Deinstallieren.exe", L"/S", 180000);
    // The uninstaller goes on from a copy of itself in the temporary folder.
    Check(WaitFor([&] { return !UninstallKeyExists(Hive(how)); }, 180000),
          "the uninstall entry is still there");
    steps::ExpectExit(program, "the uninstall", 30000);

    Check(!FileExists(place.Exe), "Kippwerk.exe is left behind");
    Check(WaitFor([&] { return !FileExists(place.Dir + L"\\Deinstallieren.exe"); }, 30000),
          "the uninstaller is left behind");
    Check(!FileExists(Shortcut(how)), "the Start-menu shortcut is left behind");
    Check(!ReadRunValue(how.AllUsers), "the Run value is left behind");
    if (how.AllUsers) {
        const auto kept = ReadRunValue(false);
        Check(kept && kept->Text == otherCopy, "the Run value of another copy was removed");
    }
    const auto ini = ReadFileBytes(place.Ini);
    Check(ini.has_value(), "the settings file was removed");
    const auto stored = ReadStored(FileText(*ini));
    Check(stored.Autostart == (how.AllUsers ? "2" : "1"),
          "Kippwerk did not save before the uninstall ended it: " + Describe(stored));
    Clear();
}

}  // namespace

const std::vector<Case>& InstallerCases() {
    static const std::vector<Installation> installations = {
        // Silent, for the current user, as a user without administrator rights gets it.
        {"installer-current-user", L"/S /CurrentUser", false},
        // Silent and elevated (Wine's user is an administrator): for all users.
        {"installer-all-users", L"/S", true},
    };
    static const std::vector<Case> cases = [] {
        std::vector<Case> result;
        for (const auto& how : installations)
            result.push_back({how.Name, [how](const Setting&) { InstallRunUninstall(how); }});
        return result;
    }();
    return cases;
}

}  // namespace e2e
