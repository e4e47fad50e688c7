/*
 * Carries out the steps that the end-to-end cases are built from: it sets up a case folder, works
 * the tray menu, and checks what the screen, the target window, the settings file and the Run
 * values show. Where the program changes something in its own time, the checks mostly poll through
 * WaitFor and report the last value seen. PrepareCase has to come before the program starts,
 * because it copies the exe and clears the Run values.
 */
#include "CaseSteps.h"

#include "Desktop.h"
#include "Files.h"
#include "MenuMarks.h"

namespace e2e::steps {

// CreateDirectoryW makes one level only, so the parent comes first; it fails for a folder that
// already exists, which does no harm here. The name is widened char by char and so has to be
// ASCII.
Place PrepareCase(const Setting& setting, const std::string& name, SettingsFile file) {
    const std::wstring dir = setting.WorkDir + L"\\" + std::wstring(name.begin(), name.end());
    CreateDirectoryW(setting.WorkDir.c_str(), nullptr);
    CreateDirectoryW(dir.c_str(), nullptr);
    Place place{dir, dir + L"\\Kippwerk.exe", dir + L"\\Kippwerk.ini"};
    if (file == SettingsFile::Removed) {
        // DeleteFileW refuses a read-only file, so the attribute goes first.
        SetFileAttributesW(place.Ini.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(place.Ini.c_str());
    }
    Check(CopyFileW(setting.SourceExe.c_str(), place.Exe.c_str(), FALSE) != FALSE,
          "Kippwerk.exe could not be copied");
    DeleteRunValues();
    return place;
}

void Choose(MenuItem item) {
    OpenTrayMenu();
    // Counted from the bottom, because the rules' items above vary in number: Beenden gives 0,
    // KeinAutostart 3 and Aktiv 5.
    ChooseMenuItem(Beenden - item);
}

void ExpectMarks(bool aktiv, bool sound, MenuItem autostart) {
    const std::vector<bool> wanted = {aktiv,
                                      sound,
                                      autostart == KeinAutostart,
                                      autostart == AutostartBenutzer,
                                      autostart == AutostartAlle,
                                      false};
    OpenTrayMenu();
    // The pointer away from the menu, so that no item is highlighted.
    SetCursorPos(0, 0);
    std::optional<std::vector<bool>> marks;
    const auto todays = [&] {
        marks = OpenMenuMarks();
        // Only the last six lines are compared: with two rule items above them, eight marks are
        // read and the first two dropped.
        if (marks && marks->size() > wanted.size())
            marks->erase(marks->begin(), marks->end() - static_cast<std::ptrdiff_t>(wanted.size()));
        return marks == wanted;
    };
    // The result is not checked yet, so that the menu is closed before a mismatch is reported.
    WaitFor(todays, 5000);
    TapKey(VK_ESCAPE);
    Check(WaitFor([] { return !MenuOpen(); }, 10000), "the menu did not close on Escape");
    const auto describe = [](const std::vector<bool>& list) {
        std::string text;
        for (const bool mark : list) text += mark ? 'x' : '-';
        return text;
    };
    Check(marks.has_value(), "the menu's lines cannot be read from the screen");
    Check(*marks == wanted, "the menu's marks are " + describe(*marks) + ", not " +
                                describe(wanted) + " (x marked, top to bottom)");
}

void Sync() {
    OpenTrayMenu();
    TapKey(VK_ESCAPE);
    Check(WaitFor([] { return !MenuOpen(); }, 10000), "the menu did not close on Escape");
}

void ExpectExit(KippwerkProcess& program, const std::string& how, DWORD timeoutMs) {
    const auto code = program.WaitExit(timeoutMs);
    Check(code.has_value(), "Kippwerk did not end after " + how);
    // The message is built even when the code is 0, so the check above must not let an empty code
    // through.
    Check(*code == 0, "Kippwerk ended with exit code " + std::to_string(*code) + " after " + how);
}

void ExitThroughMenu(KippwerkProcess& program) {
    Choose(Beenden);
    ExpectExit(program, "\"Kippwerk beenden\"");
}

void ExitByClose(KippwerkProcess& program) {
    Check(PostMessageW(program.MainWindow(), WM_CLOSE, 0, 0) != FALSE,
          "WM_CLOSE could not be posted");
    ExpectExit(program, "WM_CLOSE");
}

void ExpectFlips(const TargetWindow& target, int flips, bool topMost) {
    Check(WaitFor([&] { return target.Flips() >= flips; }, 10000),
          "expected " + std::to_string(flips) + " flips, saw " + std::to_string(target.Flips()));
    // Read only once the flips have arrived; earlier it could show the state before the last flip.
    Check(target.TopMost() == topMost,
          topMost ? "the window is not topmost" : "the window is still topmost");
}

// Looks once, without waiting, so flips still under way have to be finished first, for example
// through Sync.
void ExpectFlipCount(const TargetWindow& target, int flips) {
    Check(target.Flips() == flips, "expected exactly " + std::to_string(flips) + " flips, saw " +
                                       std::to_string(target.Flips()));
}

// Each UTF-16 unit above 127 becomes one ?, so different texts can give the same result: it suits
// messages, not comparisons.
std::string Narrow(const std::wstring& text) {
    std::string result;
    for (const wchar_t c : text) result += c < 128 ? static_cast<char>(c) : '?';
    return result;
}

void ExpectToolTip(const std::wstring& expected) {
    std::wstring shown;
    WaitFor([&] { return (shown = TrayToolTip()) == expected; }, 10000);
    Check(shown == expected,
          "the tooltip is \"" + Narrow(shown) + "\", not \"" + Narrow(expected) + "\"");
}

std::wstring ToolTipFor(const std::string& aktiv) {
    return aktiv == "0" ? L"Kippwerk - Inaktiv" : L"Kippwerk - Aktiv";
}

std::string SettingsText(const Place& place) {
    const auto bytes = ReadFileBytes(place.Ini);
    Check(bytes.has_value(), "Kippwerk.ini was not written");
    return FileText(*bytes);
}

void ExpectStored(const Place& place, const Stored& wanted) {
    const Stored stored = ReadStored(SettingsText(place));
    Check(stored == wanted, "the file holds " + Describe(stored) + ", not " + Describe(wanted));
}

namespace {

// What is wrong with the Run values for that mode; empty when nothing is.
std::string RunValueProblem(const Place& place, int mode) {
    for (const bool allUsers : {false, true}) {
        const auto value = ReadRunValue(allUsers);
        const std::string hive = allUsers ? "HKLM" : "HKCU";
        // Mode 1 wants the value under HKCU, mode 2 under HKLM and mode 0 under neither; a value
        // left in the wrong hive counts as a problem too.
        if (mode != (allUsers ? 2 : 1)) {
            if (value) return "a Run value is left in " + hive + " in mode " + std::to_string(mode);
            continue;
        }
        if (!value) return "no Run value in " + hive + " in mode " + std::to_string(mode);
        const std::wstring quoted = L"\"" + place.Exe + L"\"";
        if (value->Type != REG_SZ) return "the Run value in " + hive + " is not REG_SZ";
        if (value->Text != quoted)
            return "the Run value in " + hive + " is " + Narrow(value->Text) + ", not " +
                   Narrow(quoted);
        // Bytes includes the ending NUL: a quoted path of 10 characters needs 11 * 2 = 22 bytes.
        if (value->Bytes != (quoted.size() + 1) * sizeof(wchar_t))
            return "the Run value in " + hive + " is not stored with its NUL";
    }
    return {};
}

}  // namespace

void ExpectRunValues(const Place& place, int mode) {
    // The program takes the menu's command after the menu has closed.
    std::string problem;
    // The whole check runs again on each try, and problem keeps the last answer for the message.
    WaitFor([&] { return (problem = RunValueProblem(place, mode)).empty(); }, 10000);
    Check(problem.empty(), problem);
}

}  // namespace e2e::steps
