#include "InstallerCases.h"

#include <shlobj.h>
#include <windows.h>
// After windows.h, which it needs.
#include <tlhelp32.h>

#include <memory>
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

// Runs a program with arguments and waits for its end; its exit code, and
// its process id in `startedId` where one is asked for.
DWORD RunToEnd(const std::wstring& exe, const std::wstring& arguments, DWORD timeoutMs,
               DWORD* startedId = nullptr) {
    std::wstring commandLine = L"\"" + exe + L"\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    Check(CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                         nullptr, &startup, &info) != FALSE,
          Narrow(exe) + " could not be started");
    CloseHandle(info.hThread);
    if (startedId) *startedId = info.dwProcessId;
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

const Installation kForCurrentUser{"", L"/S /CurrentUser", false};

// The installed program's place, for the current user.
steps::Place InstalledPlace() {
    const std::wstring dir = InstallDir(kForCurrentUser);
    return {dir, dir + L"\\Kippwerk.exe", dir + L"\\Kippwerk.ini"};
}

// Its process id.
DWORD InstallSilently() {
    DWORD installer = 0;
    const DWORD code =
        RunToEnd(Environment(L"KIPPWERK_SETUP"), kForCurrentUser.Switches, 180000, &installer);
    Check(code == 0, "the silent install ended with exit code " + std::to_string(code));
    ExpectInstalled(kForCurrentUser, Environment(L"KIPPWERK_VERSION"));
    return installer;
}

// The process that started a process, or 0.
DWORD ParentOf(DWORD processId) {
    const std::unique_ptr<void, decltype(&CloseHandle)> snapshot(
        CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0), &CloseHandle);
    Check(snapshot.get() != INVALID_HANDLE_VALUE, "the processes cannot be listed");
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot.get(), &entry); more;
         more = Process32NextW(snapshot.get(), &entry))
        if (entry.th32ProcessID == processId) return entry.th32ParentProcessID;
    return 0;
}

// The installer runs elevated here (Wine's user is an administrator with the
// elevated token): a Kippwerk it started itself would have its rights. It
// hands the start to the desktop's shell instead.
void ExpectStartedByTheShell(const KippwerkProcess& program, DWORD installer) {
    Check(ParentOf(program.Id()) != installer,
          "the installer started Kippwerk itself, with the installer's elevated rights");
}

// The program file of a running process.
std::wstring ImagePath(DWORD processId) {
    const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    Check(process != nullptr, "the process cannot be asked for its program");
    wchar_t path[MAX_PATH * 2] = {};
    DWORD length = MAX_PATH * 2;
    const BOOL found = QueryFullProcessImageNameW(process, 0, path, &length);
    CloseHandle(process);
    Check(found != FALSE, "the process does not name its program");
    return path;
}

// A copy of Kippwerk elsewhere (a portable one) is the user's: the install and
// the uninstall, each run to its end, leave it running.
void PortableCopySurvives(const Setting& setting) {
    Clear();
    const auto portable = steps::PrepareCase(setting, "portable-copy");
    KippwerkProcess program(portable.Exe);
    program.WaitReady();

    InstallSilently();
    Check(program.Running() && program.MainWindow(), "the install ended the portable copy");
    const HWND only = FindWindowW(L"KippwerkMainWindow", nullptr);
    Check(only == program.MainWindow() &&
              !FindWindowExW(nullptr, only, L"KippwerkMainWindow", nullptr),
          "the install started a Kippwerk although it had ended none");

    const auto place = InstalledPlace();
    RunToEnd(place.Dir + L"\\Deinstallieren.exe", L"/S", 180000);
    Check(WaitFor([] { return !UninstallKeyExists(HKEY_CURRENT_USER); }, 180000),
          "the uninstall did not run to its end");
    Check(!FileExists(place.Exe), "the uninstall left Kippwerk.exe behind");
    Check(program.Running() && program.MainWindow(), "the uninstall ended the portable copy");
    program.WaitReady();  // and it still answers
    steps::ExitThroughMenu(program);
    Clear();
}

// A silent install over a running installed Kippwerk ends it, so that it
// saves, and starts the new program from the same place afterwards.
void SilentUpdateRestarts(const Setting&) {
    Clear();
    InstallSilently();
    const auto place = InstalledPlace();
    DWORD installer = 0;
    {
        KippwerkProcess old(place.Exe);
        old.WaitReady();
        steps::Choose(steps::Sound);
        installer = InstallSilently();
        steps::ExpectExit(old, "the silent update", 30000);
    }
    steps::ExpectStored(place, {"0", "1", "0"});
    KippwerkProcess updated{KippwerkProcess::AlreadyStarted{}};
    Check(CompareStringOrdinal(ImagePath(updated.Id()).c_str(), -1, place.Exe.c_str(), -1, TRUE) ==
              CSTR_EQUAL,
          "the Kippwerk running after the update is " + Narrow(ImagePath(updated.Id())));
    ExpectStartedByTheShell(updated, installer);
    updated.WaitReady();
    TargetWindow target;
    target.ToForeground();
    PressHotKey();
    steps::ExpectFlips(target, 1, true);
    steps::ExitThroughMenu(updated);
    Clear();
}

struct DialogSearch {
    DWORD ProcessId;
    const std::wstring* Words;
    HWND Found;
};

BOOL CALLBACK OfferDialog(HWND window, LPARAM data) {
    auto& search = *reinterpret_cast<DialogSearch*>(data);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    wchar_t className[16] = {};
    GetClassNameW(window, className, 16);
    if (owner != search.ProcessId || std::wstring(className) != L"#32770" ||
        !IsWindowVisible(window))
        return TRUE;
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t text[512] = {};
        GetWindowTextW(child, text, 512);
        if (std::wstring(text).find(*search.Words) != std::wstring::npos) {
            search.Found = window;
            return FALSE;
        }
    }
    return TRUE;
}

// The top-level dialog of the process that shows a text holding those words, or null.
HWND DialogSaying(DWORD processId, const std::wstring& words) {
    DialogSearch search{processId, &words, nullptr};
    EnumWindows(OfferDialog, reinterpret_cast<LPARAM>(&search));
    return search.Found;
}

// Runs the uninstaller in place (_?=), so that the exit code is its own. With
// pages, it confirms the uninstall with Enter, as the user would, waits for
// the message that Kippwerk cannot be ended and acknowledges it.
DWORD UninstallInPlace(const steps::Place& place, bool silent) {
    const std::wstring exe = place.Dir + L"\\Deinstallieren.exe";
    std::wstring commandLine = L"\"" + exe + L"\" " + (silent ? L"/S " : L"") + L"_?=" + place.Dir;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    Check(CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                         nullptr, &startup, &info) != FALSE,
          "the uninstaller could not be started");
    CloseHandle(info.hThread);
    const std::unique_ptr<void, decltype(&CloseHandle)> process(info.hProcess, &CloseHandle);
    const auto ended = [&] { return WaitForSingleObject(info.hProcess, 0) != WAIT_TIMEOUT; };
    // Enter on the process's dialog that shows the words.
    const auto answer = [&](const std::wstring& words, const std::string& what) {
        HWND dialog = nullptr;
        Check(WaitFor([&] { return (dialog = DialogSaying(info.dwProcessId, words)) || ended(); },
                      120000) &&
                  dialog,
              "the uninstaller did not show " + what);
        SetForegroundWindow(dialog);
        WaitFor([&] { return GetForegroundWindow() == dialog; }, 5000);
        TapKey(VK_RETURN);
        return dialog;
    };
    if (!silent) {
        answer(L"", "its confirmation page");  // its one window so far
        const HWND message =
            answer(L"lie\u00DF sich nicht beenden", "that Kippwerk could not be ended");
        Check(WaitFor([&] { return !IsWindow(message) || ended(); }, 10000),
              "Enter did not close the message");
    }
    const bool done = WaitFor(ended, 120000);
    if (!done) TerminateProcess(info.hProcess, 99);
    Check(done, "the uninstaller did not end");
    DWORD code = 0;
    GetExitCodeProcess(info.hProcess, &code);
    return code;
}

// The installer with its pages, as a user goes through them: Enter on each
// ("Weiter", "Installieren", then "Fertigstellen" with "Kippwerk jetzt
// starten" ticked, as it comes). Kippwerk then runs from the installed place,
// started by the desktop's shell, not by the elevated installer.
void FinishPageStartsKippwerk(const Setting&) {
    Clear();
    const std::wstring setup = Environment(L"KIPPWERK_SETUP");
    std::wstring commandLine = L"\"" + setup + L"\" /CurrentUser";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    Check(CreateProcessW(setup.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                         nullptr, &startup, &info) != FALSE,
          "the installer could not be started");
    CloseHandle(info.hThread);
    const std::unique_ptr<void, decltype(&CloseHandle)> process(info.hProcess, &CloseHandle);
    const auto ended = [&] { return WaitForSingleObject(info.hProcess, 0) != WAIT_TIMEOUT; };
    for (const wchar_t* button : {L"Weiter", L"Installieren", L"Fertigstellen"}) {
        HWND page = nullptr;
        Check(WaitFor([&] { return (page = DialogSaying(info.dwProcessId, button)) || ended(); },
                      120000) &&
                  page,
              "the installer did not show its button " + Narrow(button));
        SetForegroundWindow(page);
        WaitFor([&] { return GetForegroundWindow() == page; }, 5000);
        TapKey(VK_RETURN);
    }
    const bool done = WaitFor(ended, 120000);
    if (!done) TerminateProcess(info.hProcess, 99);
    Check(done, "the installer did not end after its finish page");

    const auto place = InstalledPlace();
    KippwerkProcess started{KippwerkProcess::AlreadyStarted{}};
    Check(CompareStringOrdinal(ImagePath(started.Id()).c_str(), -1, place.Exe.c_str(), -1, TRUE) ==
              CSTR_EQUAL,
          "the finish page started " + Narrow(ImagePath(started.Id())));
    ExpectStartedByTheShell(started, info.dwProcessId);
    started.WaitReady();
    steps::ExitThroughMenu(started);
    RunToEnd(place.Dir + L"\\Deinstallieren.exe", L"/S", 180000);
    Check(WaitFor([] { return !UninstallKeyExists(HKEY_CURRENT_USER); }, 180000),
          "the uninstall did not run to its end");
    Clear();
}

// A Kippwerk that does not answer (its thread held) is not ended: the
// uninstaller gives up after its wait, removes nothing, says so (silent: only
// by its exit code 3).
void UninstallerTellsWhenNotEnded(bool silent) {
    Clear();
    InstallSilently();
    const auto place = InstalledPlace();
    KippwerkProcess program(place.Exe);
    program.WaitReady();
    const DWORD threadId = GetWindowThreadProcessId(program.MainWindow(), nullptr);
    const std::unique_ptr<void, decltype(&CloseHandle)> thread(
        OpenThread(THREAD_SUSPEND_RESUME, FALSE, threadId), &CloseHandle);
    Check(thread && SuspendThread(thread.get()) != DWORD(-1), "Kippwerk's thread cannot be held");
    DWORD code = 0;
    try {
        code = UninstallInPlace(place, silent);
    } catch (...) {
        ResumeThread(thread.get());
        throw;
    }
    ResumeThread(thread.get());

    Check(code == 3, "the uninstaller ended with exit code " + std::to_string(code) +
                         " although Kippwerk did not end");
    Check(FileExists(place.Exe) && FileExists(place.Dir + L"\\Deinstallieren.exe") &&
              UninstallKeyExists(HKEY_CURRENT_USER),
          "the uninstaller removed parts although Kippwerk did not end");
    // Let go, it takes the closes that waited and ends.
    if (!program.WaitExit(10000)) steps::ExitByClose(program);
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
        result.push_back({"installer-spares-portable-copy", PortableCopySurvives});
        result.push_back({"silent-update-restarts-kippwerk", SilentUpdateRestarts});
        result.push_back({"finish-page-starts-kippwerk", FinishPageStartsKippwerk});
        result.push_back({"uninstaller-tells-when-kippwerk-cannot-be-ended",
                          [](const Setting&) { UninstallerTellsWhenNotEnded(true); }});
        result.push_back({"uninstaller-says-when-kippwerk-cannot-be-ended",
                          [](const Setting&) { UninstallerTellsWhenNotEnded(false); }});
        return result;
    }();
    return cases;
}

}  // namespace e2e
