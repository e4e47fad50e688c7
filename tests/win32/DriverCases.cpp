/*
 * Drives the real program from outside and checks what a user would find: flips of a target
 * window, tooltip, balloon, settings file and Run values. A case usually prepares its place,
 * writes the settings file or registry values it needs, and only then starts the program, since
 * these are read at the start. WaitReady comes before clicks and keys, and the stored file is
 * mostly compared after the program has ended. The first Check that fails throws and ends the
 * case. The table at the end gives each function the name by which the driver selects it.
 */
#include "DriverCases.h"

#include <windows.h>

#include <cstdio>

#include <vector>

#include "CaseSteps.h"
#include "Desktop.h"
#include "Files.h"
#include "KippwerkProcess.h"
#include "TargetWindow.h"
#include "Version.h"

namespace e2e {

namespace {

using namespace steps;

// HotKeyFlips compares the whole file with these bytes, so the order of the keys and the CRLF line
// ends count as well as the values.
const std::string kExampleFile = "[General]\r\nSound=1\r\nAktiv=1\r\nAutostart=0\r\n";

void HotKeyFlips(const Setting& setting) {
    const auto place = PrepareCase(setting, "hotkey");
    TargetWindow target;
    KippwerkProcess program(place.Exe);
    program.WaitReady();
    ExpectToolTip(L"Kippwerk - Aktiv");

    target.ToForeground();
    PressHotKey();
    // The count runs on through the case while the flag alternates: the first press gives 1 and
    // true, the second 2 and false.
    ExpectFlips(target, 1, true);
    PressHotKey();
    ExpectFlips(target, 2, false);
    // Counted once more after Sync, so that a surplus flip that comes late still fails the case.
    Sync();
    ExpectFlipCount(target, 2);

    ExitThroughMenu(program);
    // A run in which no setting was touched still leaves a complete file when it ends. Before that
    // there is none, which SecondInstance relies on.
    Check(ReadFileBytes(place.Ini) == kExampleFile, "Kippwerk.ini is not the example file");
}

void HoldFlipsOnce(const Setting& setting) {
    const auto place = PrepareCase(setting, "hold");
    TargetWindow target;
    KippwerkProcess program(place.Exe);
    program.WaitReady();

    target.ToForeground();
    // With 25 repeats, 35 ms apart, T goes down 26 times in about 0.9 seconds before its one
    // release, and all of that must count as a single press.
    HoldHotKey(25);
    ExpectFlips(target, 1, true);
    Sync();
    ExpectFlipCount(target, 1);

    target.ToForeground();  // a new press after the release flips again
    PressHotKey();
    ExpectFlips(target, 2, false);
    Sync();
    ExpectFlipCount(target, 2);
    ExitThroughMenu(program);
}

void AktivOffAndOn(const Setting& setting) {
    const auto place = PrepareCase(setting, "aktiv");
    TargetWindow target;
    KippwerkProcess program(place.Exe);
    program.WaitReady();

    Choose(Aktiv);
    ExpectToolTip(L"Kippwerk - Inaktiv");
    // Switched off does not mean released: the target's own try to take Ctrl+Alt+T has to fail,
    // which shows that the program keeps the combination and merely ignores it.
    Check(!target.HoldHotKey(), "Ctrl+Alt+T was let go while \"Aktiv\" is off");
    target.ToForeground();
    PressHotKey();
    PressHotKey();
    Sync();
    ExpectFlipCount(target, 0);

    Choose(Aktiv);
    ExpectToolTip(L"Kippwerk - Aktiv");
    target.ToForeground();
    PressHotKey();
    // The two ignored presses must leave nothing behind: this one has to come out as the first
    // flip, 1 and true.
    ExpectFlips(target, 1, true);
    Sync();
    ExpectFlipCount(target, 1);
    ExitThroughMenu(program);
    ExpectStored(place, {"1", "1", "0"});
}

// Each row is a full run without a click: the odd text goes into the file, the program reads it
// and writes back plain numbers when it ends. What it understood is therefore visible in the file
// and in the Run values.
void StoredValues(const Setting& setting) {
    struct Row {
        const char *Sound, *Aktiv, *Autostart;  // as stored; null for a missing key
        const char *WantSound, *WantAktiv, *WantAutostart;
    };
    // Text that is no number gives the default, 1 for Sound and Aktiv and 0 for Autostart: "false"
    // becomes 1, not 0. Signs, leading zeros and the prefixes 0x, x and $ are accepted. Autostart
    // outside 0 to 2 becomes 0; 258 is there because cut to one byte it would pass as 2.
    const Row rows[] = {
        {"false", "0x0", "258", "1", "0", "0"}, {"0", "$0", "002", "0", "0", "2"},
        {"", "x0", "0x2", "1", "0", "2"},       {"yes", "-0", "$2", "1", "0", "2"},
        {"no", "1", "+2", "1", "1", "2"},       {"true", "2", "3", "1", "1", "0"},
        {"on", "off", "-1", "1", "1", "0"},     {"0x", "$", "-", "1", "1", "0"},
        {" 0", nullptr, "1", "0", "1", "1"},    {nullptr, "0", nullptr, "1", "0", "0"},
    };
    const auto place = PrepareCase(setting, "values");
    for (const auto& row : rows) {
        std::string text = "[Other]\r\nKeep=this\r\n[General]\r\n";
        // An empty string and a null differ here: "" writes the line "Sound=" without a value,
        // null writes no line at all.
        if (row.Sound) text += std::string("Sound=") + row.Sound + "\r\n";
        if (row.Aktiv) text += std::string("Aktiv=") + row.Aktiv + "\r\n";
        if (row.Autostart) text += std::string("Autostart=") + row.Autostart + "\r\n";
        text += "Extra=1\r\n";
        WriteFileBytes(place.Ini, text);
        // The rows share one place. Without this the second row's value for mode 2 would still be
        // there in the third, which also wants 2, and would hide a start that wrote nothing.
        DeleteRunValues();

        KippwerkProcess program(place.Exe);
        program.WaitReady();
        ExitThroughMenu(program);
        ExpectStored(place, {row.WantSound, row.WantAktiv, row.WantAutostart});
        const std::string after = SettingsText(place);
        // One key stands in a foreign section and one in [General] itself, so rewriting either
        // section from scratch would be noticed.
        Check(IniValue(after, "Other", "Keep") == "this" &&
                  IniValue(after, "General", "Extra") == "1",
              "other keys of the file were lost");
        ExpectRunValues(place, std::stoi(row.WantAutostart));
    }
}

void ReadOnlyFile(const Setting& setting) {
    const auto place = PrepareCase(setting, "readonly");
    const std::string text = "[General]\r\nSound=0\r\nAktiv=1\r\nAutostart=0\r\n";
    WriteFileBytes(place.Ini, text);
    SetFileAttributesW(place.Ini.c_str(), FILE_ATTRIBUTE_READONLY);

    KippwerkProcess program(place.Exe);
    program.WaitReady();
    Choose(Sound);
    std::wstring balloon;
    // The condition also stores the text it polls for, so the checks below look at the very
    // balloon that ended the wait.
    Check(WaitFor([&] { return !(balloon = ShellBalloonText()).empty(); }, 15000),
          "no balloon tells of the refused save");
    // The first sentence must open the balloon (position 0); the reason may stand anywhere after
    // it.
    Check(balloon.find(L"Die Einstellungen konnten nicht gespeichert werden: ") == 0 &&
              balloon.find(L"Kippwerk.ini ist schreibgesch\u00FCtzt.") != std::wstring::npos,
          "the balloon says: " + Narrow(balloon));
    Choose(Aktiv);
    ExitThroughMenu(program);
    const auto after = ReadFileBytes(place.Ini);
    // The attribute goes before the Check, because a failing Check throws and would leave a
    // write-protected file in the work directory.
    SetFileAttributesW(place.Ini.c_str(), FILE_ATTRIBUTE_NORMAL);
    Check(after == text, "the read-only Kippwerk.ini was changed");
}

void AutostartItems(const Setting& setting) {
    const auto place = PrepareCase(setting, "autostart");
    // A value in the machine's hive stays at a start without a stored mode;
    // the first click puts the chosen mode in force.
    const std::wstring old = L"\"" + place.Exe + L"\"";
    WriteRunValue(true, old);
    KippwerkProcess program(place.Exe);
    program.WaitReady();
    // The mark stands at AutostartAlle although no mode is stored: without one, the menu follows
    // what the registry holds.
    ExpectMarks(true, true, AutostartAlle);
    const auto kept = ReadRunValue(true);
    Check(kept && kept->Text == old && !ReadRunValue(false),
          "a start without a stored mode changed the Run values");

    Choose(AutostartBenutzer);
    ExpectRunValues(place, 1);
    Choose(AutostartAlle);
    ExpectRunValues(place, 2);
    Choose(AutostartAlle);  // again: the value is written anew
    ExpectRunValues(place, 2);
    Choose(AutostartBenutzer);
    ExpectRunValues(place, 1);
    Choose(KeinAutostart);
    ExpectRunValues(place, 0);
    // The last choice is 2 and not the default 0, so the values found after the exit can only come
    // from a saved choice.
    Choose(AutostartAlle);
    ExitThroughMenu(program);
    ExpectStored(place, {"1", "1", "2"});
    ExpectRunValues(place, 2);
}

void KippSet(const Setting& setting) {
    const auto place = PrepareCase(setting, "kippset");
    TargetWindow target;
    // The target has to be in front before the program starts, since /KippSet flips at the start,
    // without any key press.
    target.ToForeground();
    KippwerkProcess program(place.Exe, L"/KippSet");
    program.WaitReady();
    ExpectFlips(target, 1, true);

    target.ToForeground();
    PressHotKey();
    // The hotkey carries on from the flip made at the start: it undoes that one (2, false) instead
    // of beginning anew.
    ExpectFlips(target, 2, false);
    Sync();
    ExpectFlipCount(target, 2);
    Check(program.Running(), "Kippwerk ended after /KippSet");
    ExitThroughMenu(program);
}

void KippSetAndTerminate(const Setting& setting) {
    const auto place = PrepareCase(setting, "kippsetandterminate");
    // The start still brings the registry in line with the stored mode (0 here).
    const std::string stored = "[General]\r\nAutostart=0\r\n";
    WriteFileBytes(place.Ini, stored);
    WriteRunValue(false, L"\"C:\\old\\Kippwerk.exe\"");
    TargetWindow target;
    target.ToForeground();
    KippwerkProcess program(place.Exe, L"/KippSetAndTerminate");
    // No WaitReady here: this run ends by itself, and its window might be gone before a wait could
    // see it.
    ExpectExit(program, "/KippSetAndTerminate");
    ExpectFlips(target, 1, true);
    ExpectFlipCount(target, 1);
    // The stored text lacks Sound and Aktiv. An ordinary run would add them on its way out, so
    // identical bytes prove that nothing was saved.
    Check(ReadFileBytes(place.Ini) == stored, "/KippSetAndTerminate wrote Kippwerk.ini");
    ExpectRunValues(place, 0);
}

void SecondInstance(const Setting& setting) {
    const auto place = PrepareCase(setting, "second");
    TargetWindow target;
    KippwerkProcess first(place.Exe);
    first.WaitReady();

    KippwerkProcess second(place.Exe);
    ExpectExit(second, "a second start");
    target.ToForeground();
    KippwerkProcess third(place.Exe, L"/KippSet");  // a one-shot flip, then the same end
    ExpectExit(third, "a second start with /KippSet");
    ExpectFlips(target, 1, true);

    Check(first.Running() && first.MainWindow(), "the first instance did not keep running");
    // This has to be checked while the first instance is still running, because its own exit
    // writes the file.
    Check(!FileExists(place.Ini), "a second start wrote Kippwerk.ini");
    target.ToForeground();
    PressHotKey();  // the first instance still holds the hotkey
    ExpectFlips(target, 2, false);
    ExitThroughMenu(first);
}

void QueryEndSession(const Setting& setting) {
    const auto place = PrepareCase(setting, "queryendsession");
    KippwerkProcess program(place.Exe);
    program.WaitReady();
    Choose(Sound);
    DWORD_PTR reply = 0;
    // The return value tells whether an answer came within 15 seconds, and reply holds the answer
    // itself, so silence and a refusal are reported apart.
    Check(SendMessageTimeoutW(program.MainWindow(), WM_QUERYENDSESSION, 0, 0, SMTO_NORMAL, 15000,
                              &reply) != 0,
          "WM_QUERYENDSESSION got no reply");
    Check(reply == 1, "WM_QUERYENDSESSION was answered " + std::to_string(reply));
    // No WM_ENDSESSION follows: the program must save and end on the query alone.
    ExpectExit(program, "WM_QUERYENDSESSION");
    ExpectStored(place, {"0", "1", "0"});
}

void CloseByTaskkill(const Setting& setting) {
    const auto place = PrepareCase(setting, "close");
    KippwerkProcess program(place.Exe);
    program.WaitReady();
    Choose(Aktiv);

    // taskkill without /F sends WM_CLOSE to the program's top-level windows.
    std::wstring command = L"taskkill.exe /PID " + std::to_wstring(program.Id());
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION taskkill{};
    // CreateProcessW may write into the command line it is given, hence the modifiable buffer of a
    // local string.
    Check(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                         &startup, &taskkill) != FALSE,
          "taskkill could not be started");
    WaitForSingleObject(taskkill.hProcess, 15000);
    CloseHandle(taskkill.hThread);
    CloseHandle(taskkill.hProcess);
    ExpectExit(program, "WM_CLOSE from taskkill");
    ExpectStored(place, {"1", "0", "0"});
}

void LeftClicksDoNothing(const Setting& setting) {
    const auto place = PrepareCase(setting, "leftclicks");
    KippwerkProcess program(place.Exe);
    program.WaitReady();
    // Proving that nothing happens takes a bounded look; a menu opened by a
    // left click would show within it, or block the right click after it.
    for (const bool twice : {false, true}) {
        LeftClickTrayIcon(twice);
        // Success here is the timeout, so each of the two rounds takes the full 1.5 seconds.
        Check(!WaitFor(MenuOpen, 1500),
              twice ? "a left double click opened the menu" : "a left click opened the menu");
    }
    Sync();
    ExitThroughMenu(program);
}

void TaskbarCreated(const Setting& setting) {
    const auto place = PrepareCase(setting, "taskbarcreated");
    KippwerkProcess program(place.Exe);
    program.WaitReady();
    // Switched off first, so that the icon added again must carry the current state; a tooltip
    // from the start would say "Aktiv".
    Choose(Aktiv);
    const HWND icon = program.TrayWindow();
    Check(ShellHasIcon(icon, kTrayIconId), "the shell does not hold Kippwerk's icon");

    ShellForgetIcon(icon, kTrayIconId);
    // If the icon were still there, the wait below would succeed at once and prove nothing.
    Check(!ShellHasIcon(icon, kTrayIconId), "the shell still holds the icon");
    BroadcastTaskbarCreated();
    Check(WaitFor([&] { return ShellHasIcon(icon, kTrayIconId); }, 10000),
          "the icon did not come back on \"TaskbarCreated\"");
    ExpectToolTip(L"Kippwerk - Inaktiv");
    ExitThroughMenu(program);
    ExpectStored(place, {"1", "0", "0"});
}

// The second line of the tooltip while another program holds the hotkey. The
// names are the keyboard layout's: under Wine's US layout the Ctrl key is "Control".
std::wstring TakenLine(const std::wstring& combination) {
    return L"\n" + combination + L" ist bereits belegt";
}

void HotKeyTaken(const Setting& setting) {
    const auto place = PrepareCase(setting, "hotkeytaken");
    TargetWindow target;
    // The target must take the combination before the program starts, or the program would get it
    // and there would be no conflict to show.
    Check(target.HoldHotKey(), "Ctrl+Alt+T is already taken before the test");
    KippwerkProcess program(place.Exe);
    program.WaitReady();
    ExpectToolTip(L"Kippwerk - Aktiv" + TakenLine(L"Control+Alt+T"));

    target.ToForeground();
    PressHotKey();
    // The press has to reach the target as its own hotkey, and the flip count further down must
    // stay 0.
    Check(WaitFor([&] { return target.HotKeys() == 1; }, 10000),
          "the other program lost Ctrl+Alt+T");
    Choose(Aktiv);
    ExpectToolTip(L"Kippwerk - Inaktiv" + TakenLine(L"Control+Alt+T"));
    Choose(Sound);
    ExpectFlipCount(target, 0);
    Check(program.Running(), "Kippwerk ended when its hotkey was taken");
    ExitThroughMenu(program);
    ExpectStored(place, {"0", "0", "0"});
}

void ChosenHotKey(const Setting& setting) {
    const auto place = PrepareCase(setting, "chosenhotkey");
    WriteFileBytes(place.Ini, "[General]\r\nHotKey=Ctrl+Alt+Y\r\n");
    TargetWindow target;
    KippwerkProcess program(place.Exe);
    program.WaitReady();
    ExpectToolTip(L"Kippwerk - Aktiv");

    target.ToForeground();
    PressHotKey('T');
    Sync();
    ExpectFlipCount(target, 0);
    target.ToForeground();
    PressHotKey('Y');
    ExpectFlips(target, 1, true);
    PressHotKey('Y');
    ExpectFlips(target, 2, false);
    Sync();
    ExpectFlipCount(target, 2);
    // The same call must fail in AktivOffAndOn. It comes last because from here on the target owns
    // Ctrl+Alt+T.
    Check(target.HoldHotKey(), "Kippwerk holds Ctrl+Alt+T although Ctrl+Alt+Y was chosen");

    ExitThroughMenu(program);
    Check(IniValue(SettingsText(place), "General", "HotKey") == "Ctrl+Alt+Y",
          "the close did not leave HotKey as it was");
    ExpectStored(place, {"1", "1", "0"});
}

// A combination chosen with the German names, held by another program: the
// tooltip names it as the keyboard layout does.
void ChosenHotKeyTaken(const Setting& setting) {
    const auto place = PrepareCase(setting, "chosenhotkeytaken");
    WriteFileBytes(place.Ini, "[General]\r\nAktiv=0\r\nHotKey=umschalt + STRG + f5\r\n");
    TargetWindow target;
    // The target holds exactly what "umschalt + STRG + f5" must be read as. If order, case, spaces
    // or German names were misread, the line about the taken hotkey would not appear.
    Check(target.HoldHotKey(MOD_CONTROL | MOD_SHIFT, VK_F5),
          "Ctrl+Shift+F5 is already taken before the test");
    KippwerkProcess program(place.Exe);
    program.WaitReady();
    ExpectToolTip(L"Kippwerk - Inaktiv" + TakenLine(L"Control+Shift+F5"));
    Choose(Aktiv);
    ExpectToolTip(L"Kippwerk - Aktiv" + TakenLine(L"Control+Shift+F5"));
    ExitThroughMenu(program);
}

// Opens the menu and keeps it open for a screenshot until the marker file
// "menu-open" that it leaves in the work directory has been deleted.
void ShowMenu(const Setting& setting) {
    const auto place = PrepareCase(setting, "screenshot");
    KippwerkProcess program(place.Exe);
    program.WaitReady();
    OpenTrayMenu();
    const std::wstring marker = setting.WorkDir + L"\\menu-open";
    // Written only once the menu is open, so whoever waits for the marker can take the picture as
    // soon as it appears.
    WriteFileBytes(marker, "");
    Check(WaitFor([&] { return !FileExists(marker); }, 60000), "nobody took the screenshot");
    // The menu must be closed before the exit, since OpenTrayMenu fails when one is already open.
    TapKey(VK_ESCAPE);
    Check(WaitFor([] { return !MenuOpen(); }, 10000), "the menu did not close on Escape");
    ExitThroughMenu(program);
}

std::wstring VersionString(const std::vector<char>& block, const std::wstring& name) {
    void* value = nullptr;
    UINT length = 0;
    // The key joins language 0407 (German) and code page 04B0, which is 1200 in decimal (Unicode):
    // the same pair that VersionBlock checks as the translation. A missing text comes back empty
    // and so fails the comparison.
    const std::wstring path = L"\\StringFileInfo\\040704B0\\" + name;
    if (!VerQueryValueW(block.data(), path.c_str(), &value, &length) || length == 0) return {};
    return static_cast<const wchar_t*>(value);
}

void VersionBlock(const Setting& setting) {
    const DWORD size = GetFileVersionInfoSizeW(setting.SourceExe.c_str(), nullptr);
    Check(size > 0, "Kippwerk.exe has no version block");
    std::vector<char> block(size);
    Check(GetFileVersionInfoW(setting.SourceExe.c_str(), 0, size, block.data()) != FALSE,
          "the version block cannot be read");

    // The project's version "a.b.c" is the block's a.b.c.0.
    unsigned major = 0, minor = 0, patch = 0;
    Check(std::sscanf(kippwerk::kVersion, "%u.%u.%u", &major, &minor, &patch) == 3,
          std::string("the project version is not a.b.c: ") + kippwerk::kVersion);
    const std::string version4 = std::string(kippwerk::kVersion) + ".0";
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    // Windows packs two 16-bit parts into each DWORD: version 1.2.3 gives high 0x00010002 and low
    // 0x00030000, whose lower half is the fourth part, 0.
    const DWORD high = (major << 16) | minor;
    const DWORD low = patch << 16;
    Check(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) &&
              fixed->dwFileVersionMS == high && fixed->dwFileVersionLS == low &&
              fixed->dwProductVersionMS == high && fixed->dwProductVersionLS == low,
          "the file or product version is not " + version4);
    WORD* translation = nullptr;
    // The translation is a pair of WORDs, so at least 4 bytes must be there before both are read.
    Check(VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation",
                         reinterpret_cast<void**>(&translation), &length) &&
              length >= 4 && translation[0] == 0x0407 && translation[1] == 1200,
          "the version block is not German");
    Check(VersionString(block, L"ProductName") == L"Kippwerk" &&
              VersionString(block, L"InternalName") == L"Kippwerk" &&
              VersionString(block, L"OriginalFilename") == L"Kippwerk.exe" &&
              Narrow(VersionString(block, L"FileVersion")) == version4,
          "a name or version text of the version block is wrong");
    const std::wstring description = VersionString(block, L"FileDescription");
    // The word with the umlaut is found only if the resource text kept its encoding during the
    // build.
    Check(description.find(L"zur\u00FCck") != std::wstring::npos,
          "the description is missing or its umlaut is broken: " + Narrow(description));
}

}  // namespace

// The driver keeps pointers to these entries while it runs them, so the list is static and must
// not change once built. Names have to be unique across all suites: the driver runs a name once
// and would skip a second case that bears it.
const std::vector<Case>& Cases() {
    // A third value of true keeps a case out of a run of the whole suite. "show-menu", for one,
    // fails after a minute unless somebody deletes its marker.
    static const std::vector<Case> cases = {
        {"version-block", VersionBlock},
        {"hotkey-flips-and-restores", HotKeyFlips},
        {"held-hotkey-flips-once", HoldFlipsOnce},
        {"aktiv-off-and-on", AktivOffAndOn},
        {"stored-values-read-and-written", StoredValues},
        {"autostart-items", AutostartItems},
        {"kippset", KippSet},
        {"kippsetandterminate", KippSetAndTerminate},
        {"second-instance", SecondInstance},
        {"queryendsession", QueryEndSession},
        {"wm-close-from-taskkill", CloseByTaskkill},
        {"left-clicks-do-nothing", LeftClicksDoNothing},
        {"taskbarcreated", TaskbarCreated},
        {"hotkey-taken-by-another-program", HotKeyTaken},
        {"hotkey-from-settings-file", ChosenHotKey},
        {"chosen-hotkey-taken", ChosenHotKeyTaken},
        {"read-only-file", ReadOnlyFile, true},
        {"show-menu", ShowMenu, true},
    };
    return cases;
}

}  // namespace e2e
