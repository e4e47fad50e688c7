// Where the settings file is: beside the program first, in the user's
// application data when the program's folder cannot be written and holds no
// file, and at a path longer than MAX_PATH. Each case runs in a folder that
// run-e2e.sh made and this user may not write.

#include <windows.h>

#include "CaseSteps.h"
#include "CaseTable.h"
#include "Desktop.h"
#include "Files.h"

namespace e2e {

namespace {

using namespace steps;

std::wstring Prefixed(const std::wstring& path) {
    return L"\\\\?\\" + path;
}

std::string Utf16File(const std::wstring& text) {
    return "\xFF\xFE" +
           std::string(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
}

std::wstring AppDataSettings() {
    wchar_t folder[4096] = {};
    const DWORD length = GetEnvironmentVariableW(L"APPDATA", folder, 4096);
    Check(length > 0 && length < 4096, "APPDATA is not set");
    return std::wstring(folder) + L"\\Kippwerk";
}

// The case directory that run-e2e.sh made: the program in a folder that
// this user may not write.
Place ReadOnlyFolder(const Setting& setting, const std::string& name) {
    const std::wstring dir = setting.WorkDir + L"\\" + std::wstring(name.begin(), name.end());
    const Place place{dir, dir + L"\\Kippwerk.exe", dir + L"\\Kippwerk.ini"};
    Check(FileExists(place.Exe), "run-e2e.sh left no Kippwerk.exe in " + name);
    const std::wstring probe = dir + L"\\probe.tmp";
    const HANDLE file = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    Check(file == INVALID_HANDLE_VALUE, "the case needs a folder that this user may not write");
    DeleteRunValues();
    return place;
}

struct LongPathRow {
    std::string Name;
    std::string Bytes;  // the file before the run; empty for none
    Stored Loaded;
};

// The environment variable set for the programs started while it lives.
class EnvironmentValue {
  public:
    EnvironmentValue(const wchar_t* name, const std::wstring& value) : Name_(name) {
        wchar_t old[4096] = {};
        const DWORD length = GetEnvironmentVariableW(name, old, 4096);
        Had_ = length > 0 && length < 4096;
        Old_ = old;
        SetEnvironmentVariableW(name, value.c_str());
    }
    ~EnvironmentValue() { SetEnvironmentVariableW(Name_, Had_ ? Old_.c_str() : nullptr); }
    EnvironmentValue(const EnvironmentValue&) = delete;
    EnvironmentValue& operator=(const EnvironmentValue&) = delete;

  private:
    const wchar_t* Name_;
    std::wstring Old_;
    bool Had_ = false;
};

// A settings path of more than 300 characters, in an %APPDATA% that long:
// the file is read, written with its other lines and its encoding kept, and
// its folder made when missing.
void LongSettingsPath(const Setting& setting) {
    const LongPathRow rows[] = {
        {"no-file", "", {"1", "1", "0"}},
        {"plain",
         "[Other]\r\nKeep=this\r\n[General]\r\nSound=1\r\nAktiv=0\r\nAutostart=0\r\n",
         {"1", "0", "0"}},
        {"utf-16le",
         Utf16File(L"[Other]\r\nKeep=Pr\u00FCfung \u03A9\r\n[General]\r\nSound=1\r\nAktiv=0\r\n"),
         {"1", "0", "0"}},
    };
    const auto place = ReadOnlyFolder(setting, "long-settings-path");
    Check(!FileExists(place.Ini), "run-e2e.sh left a Kippwerk.ini beside the program");
    for (const auto& row : rows) {
        std::wstring appData =
            AppDataSettings() + L"-" + std::wstring(row.Name.begin(), row.Name.end());
        CreateDirectoryW(appData.c_str(), nullptr);
        while (appData.size() < 290) {
            appData += L"\\a-folder-with-a-rather-long-name-" + std::to_wstring(appData.size());
            Check(CreateDirectoryW(Prefixed(appData).c_str(), nullptr) != FALSE ||
                      GetLastError() == ERROR_ALREADY_EXISTS,
                  "a folder of the long path could not be made");
        }
        const std::wstring folder = appData + L"\\Kippwerk";
        const std::wstring ini = Prefixed(folder + L"\\Kippwerk.ini");
        Check(ini.size() > 300, "the path is not long enough");
        DeleteFileW(ini.c_str());
        RemoveDirectoryW(Prefixed(folder).c_str());
        if (!row.Bytes.empty()) {
            CreateDirectoryW(Prefixed(folder).c_str(), nullptr);
            WriteFileBytes(ini, row.Bytes);
        }

        {
            const EnvironmentValue inherited(L"APPDATA", appData);
            KippwerkProcess program(place.Exe);
            program.WaitReady();
            ExpectToolTip(ToolTipFor(row.Loaded.Aktiv));
            Choose(Sound);
            Choose(AutostartBenutzer);
            ExpectRunValues(place, 1);
            ExitThroughMenu(program);
        }
        const auto after = ReadFileBytes(ini);
        Check(after.has_value(), row.Name + ": Kippwerk.ini was not written at the long path");
        Stored wanted = row.Loaded;
        wanted.Sound = "0";
        wanted.Autostart = "1";
        const Stored stored = ReadStored(FileText(*after));
        Check(stored == wanted,
              row.Name + ": the file holds " + Describe(stored) + ", not " + Describe(wanted));
        if (row.Bytes.empty()) {
            // A new file gets the line ends of every other Windows file.
            for (std::size_t at = after->find('\n'); at != std::string::npos;
                 at = after->find('\n', at + 1))
                Check(at > 0 && (*after)[at - 1] == '\r',
                      row.Name + ": the new file has a line ending in LF alone");
            continue;
        }
        Check(Encoding(*after) == Encoding(row.Bytes), row.Name + ": the file's encoding changed");
        Check(OtherLines(FileText(*after)) == OtherLines(FileText(row.Bytes)),
              row.Name + ": other lines of the file changed");
    }
}

// A program path of more than 300 characters. Wine's CreateProcess takes no
// program path beyond MAX_PATH, so run-e2e.sh starts the program from the
// Unix side, on a file with Aktiv=0, and the case takes it over: the file is
// read and written there, and the Run value names the whole path.
void LongExePath(const Setting& setting) {
    std::wstring dir = setting.WorkDir + L"\\long-exe-path";
    for (int i = 0; i < 8; ++i) dir += L"\\a-folder-with-a-rather-long-name";
    const Place place{dir, dir + L"\\Kippwerk.exe", dir + L"\\Kippwerk.ini"};
    Check(place.Exe.size() > 300, "the path is not long enough");
    const std::wstring ini = Prefixed(place.Ini);
    const auto before = ReadFileBytes(ini);
    Check(before.has_value(), "run-e2e.sh left no Kippwerk.ini at the long path");
    {
        KippwerkProcess program{KippwerkProcess::AlreadyStarted{}};
        program.WaitReady();
        ExpectToolTip(L"Kippwerk - Inaktiv");
        Choose(Sound);
        Choose(AutostartBenutzer);
        ExpectRunValues(place, 1);
        ExitThroughMenu(program);
    }
    DeleteRunValues();
    const auto after = ReadFileBytes(ini);
    Check(after.has_value(), "Kippwerk.ini cannot be read after the run");
    const Stored stored = ReadStored(FileText(*after));
    Check(stored == Stored{"0", "0", "1"}, "the file holds " + Describe(stored));
    Check(OtherLines(FileText(*after)) == OtherLines(FileText(*before)),
          "other lines of the file changed");
}

// No Kippwerk.ini beside the program: the settings go to %APPDATA%\Kippwerk,
// whose folder is made, and come back from there at the next start.
void ExeFolderReadOnly(const Setting& setting) {
    const auto place = ReadOnlyFolder(setting, "exe-folder-read-only");
    Check(!FileExists(place.Ini), "run-e2e.sh left a Kippwerk.ini beside the program");
    const std::wstring folder = AppDataSettings();
    const std::wstring ini = folder + L"\\Kippwerk.ini";
    DeleteFileW(ini.c_str());
    RemoveDirectoryW(folder.c_str());
    Check(!FileExists(folder), "%APPDATA%\\Kippwerk could not be cleared");

    {
        KippwerkProcess program(place.Exe);
        program.WaitReady();
        ExpectToolTip(L"Kippwerk - Aktiv");
        Choose(Aktiv);
        Choose(Sound);
        ExitThroughMenu(program);
    }
    const auto stored = ReadFileBytes(ini);
    Check(stored.has_value(), "no Kippwerk.ini in %APPDATA%\\Kippwerk");
    Check(ReadStored(FileText(*stored)) == Stored{"0", "0", "0"},
          "%APPDATA%\\Kippwerk\\Kippwerk.ini holds " + Describe(ReadStored(FileText(*stored))));
    Check(!FileExists(place.Ini), "a Kippwerk.ini appeared beside the program");

    KippwerkProcess program(place.Exe);
    program.WaitReady();
    ExpectToolTip(L"Kippwerk - Inaktiv");
    ExitThroughMenu(program);
}

// A Kippwerk.ini beside the program stays the one read, even where it
// cannot be written; the file in %APPDATA% is neither read nor written.
void ExeFolderReadOnlyWithFile(const Setting& setting) {
    const auto place = ReadOnlyFolder(setting, "exe-folder-read-only-with-file");
    const auto beside = ReadFileBytes(place.Ini);
    Check(beside && ReadStored(FileText(*beside)).Aktiv == "0",
          "run-e2e.sh left no Kippwerk.ini with Aktiv=0 beside the program");
    const std::wstring folder = AppDataSettings();
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring ini = folder + L"\\Kippwerk.ini";
    const std::string appData = "[General]\r\nSound=1\r\nAktiv=1\r\nAutostart=0\r\n";
    WriteFileBytes(ini, appData);

    {
        KippwerkProcess program(place.Exe);
        program.WaitReady();
        ExpectToolTip(L"Kippwerk - Inaktiv");
        Choose(Sound);
        ExitThroughMenu(program);
    }
    Check(ReadFileBytes(place.Ini) == beside, "the Kippwerk.ini beside the program changed");
    Check(ReadFileBytes(ini) == appData, "the Kippwerk.ini in %APPDATA% was written");
}

// A Kippwerk.ini that may be written, in a folder that may not: the new file
// cannot be made beside it, so the save is refused whole and says why.
void ExeFolderReadOnlyFileWritable(const Setting& setting) {
    const auto place = ReadOnlyFolder(setting, "exe-folder-read-only-file-writable");
    const auto before = ReadFileBytes(place.Ini);
    Check(before && ReadStored(FileText(*before)).Aktiv == "0",
          "run-e2e.sh left no Kippwerk.ini with Aktiv=0 beside the program");
    {
        KippwerkProcess program(place.Exe);
        program.WaitReady();
        ExpectToolTip(L"Kippwerk - Inaktiv");
        Choose(Sound);
        std::wstring balloon;
        Check(WaitFor([&] { return !(balloon = ShellBalloonText()).empty(); }, 15000),
              "no balloon tells of the refused save");
        Check(
            balloon.find(L"Die Einstellungen konnten nicht gespeichert werden: der Ordner ") == 0 &&
                balloon.find(L"exe-folder-read-only-file-writable ist nicht beschreibbar.") !=
                    std::wstring::npos,
            "the balloon says: " + Narrow(balloon));
        ExitThroughMenu(program);
    }
    Check(ReadFileBytes(place.Ini) == before, "the Kippwerk.ini beside the program changed");
}

}  // namespace

const std::vector<Case>& SettingsPlaceCases() {
    static const std::vector<Case> cases = {
        {"long-settings-path", LongSettingsPath, true},
        {"long-exe-path", LongExePath, true},
        {"exe-folder-read-only", ExeFolderReadOnly, true},
        {"exe-folder-read-only-with-file", ExeFolderReadOnlyWithFile, true},
        {"exe-folder-read-only-file-writable", ExeFolderReadOnlyFileWritable, true},
    };
    return cases;
}

}  // namespace e2e
