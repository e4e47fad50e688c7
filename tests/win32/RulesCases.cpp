// Programs kept on top by rule: the rule made and ended from the menu, the
// windows that rules put on top as they appear and at the start, the list of
// the windows on top with its take-down and "Alle lösen", its titles shown as
// they are, "Aktiv" off, a hand-written rule with a title pattern, a damaged
// rule line, and a ruled window that the hotkey took down. The windows are
// those of KippwerkWindow.exe copied under the program names the cases need.

#include <windows.h>

#include <string>
#include <vector>

#include "CaseSteps.h"
#include "Desktop.h"
#include "DriverCases.h"
#include "Files.h"
#include "KippwerkProcess.h"
#include "MenuText.h"
#include "ProgramWindow.h"
#include "SettingsFileText.h"

namespace e2e {

namespace {

using namespace steps;

const std::string kSection = "[Immer im Vordergrund]";
const std::wstring kSubmenu = L"Immer im Vordergrund";

std::wstring ProgramItem(const std::wstring& program) {
    return L"\u201E" + program + L"\u201C immer im Vordergrund";
}

// A line of the list: "Titel – Programm", " (per Regel)" where a rule keeps it.
std::wstring ListEntry(const std::wstring& title, const std::wstring& program, bool ruled) {
    return title + L" \u2013 " + program + (ruled ? L" (per Regel)" : L"");
}

// The lines of the rules' section in the settings file, as written.
std::vector<std::string> RuleLines(const Place& place) {
    const auto bytes = ReadFileBytes(place.Ini);
    if (!bytes) return {};
    std::vector<std::string> rules;
    bool inSection = false;
    for (const std::string& line : Lines(FileText(*bytes))) {
        if (line.starts_with("[")) {
            inSection = line == kSection;
            continue;
        }
        if (inSection) rules.push_back(line);
    }
    return rules;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) text += (text.empty() ? "" : " / ") + line;
    return "[" + text + "]";
}

void ExpectRuleLines(const Place& place, const std::vector<std::string>& wanted) {
    std::vector<std::string> lines;
    WaitFor([&] { return (lines = RuleLines(place)) == wanted; }, 10000);
    Check(lines == wanted, "the rules' section holds " + Joined(lines) + ", not " + Joined(wanted));
}

void ExpectAbove(const ProgramWindow& window, const std::string& what) {
    Check(WaitFor([&] { return window.Above(); }, 10000), what);
}

// The tray menu, open, with the pointer away from it.
HWND OpenMenu() {
    OpenTrayMenu();
    SetCursorPos(0, 0);
    const auto menus = OpenMenuWindows();
    Check(menus.size() == 1, "not one menu is open");
    return menus.front();
}

void CloseMenus() {
    while (MenuOpen()) {
        TapKey(VK_ESCAPE);
        WaitFor([] { return false; }, 100);
    }
}

MenuLine ExpectLine(HWND menu, const std::wstring& caption) {
    std::optional<MenuLine> line;
    WaitFor([&] { return (line = FindMenuLine(menu, caption)).has_value(); }, 5000);
    Check(line.has_value(), "the menu shows no line \"" + Narrow(caption) + "\"");
    return *line;
}

// The program's item, the menu's first line, marked or not.
MenuLine ExpectProgramItem(HWND menu, const std::wstring& program, bool ruled) {
    const MenuLine item = ExpectLine(menu, ProgramItem(program));
    const MenuLine submenu = ExpectLine(menu, kSubmenu);
    Check(item.Center.y < submenu.Center.y, "the program's item is not the first line");
    Check(item.Marked == ruled, ruled ? "the program's item is not ticked"
                                      : "the program's item is ticked without a rule");
    return item;
}

// Opens the list of windows on top with the pointer, so that none of its lines is picked.
HWND OpenList(HWND menu) {
    MoveMouseTo(ExpectLine(menu, kSubmenu).Center);
    std::vector<HWND> menus;
    Check(WaitFor([&] { return (menus = OpenMenuWindows()).size() == 2; }, 10000),
          "the list of windows on top did not open");
    return menus.front();
}

struct ListLine {
    std::wstring Caption;
    bool Marked;
};

// The list shows exactly these lines (separators aside), marked as given.
void ExpectList(HWND list, const std::vector<ListLine>& wanted) {
    int lines = 0;
    WaitFor([&] { return (lines = MenuTextLines(list)) == static_cast<int>(wanted.size()); }, 5000);
    Check(
        lines == static_cast<int>(wanted.size()),
        "the list shows " + std::to_string(lines) + " lines, not " + std::to_string(wanted.size()));
    for (const ListLine& line : wanted)
        Check(ExpectLine(list, line.Caption).Marked == line.Marked,
              "the list's line \"" + Narrow(line.Caption) + "\" is " +
                  (line.Marked ? "not marked" : "marked"));
}

// "Alle lösen" stands above the list's entries, however long the list.
void ExpectAllDownFirst(HWND list, const std::wstring& firstEntry) {
    Check(ExpectLine(list, L"Alle l\u00F6sen").Center.y < ExpectLine(list, firstEntry).Center.y,
          "\"Alle l\u00F6sen\" is not above the list's entries");
}

void RuleFromTheMenu(const Setting& setting) {
    const auto place = PrepareCase(setting, "rule-from-the-menu");
    ProgramWindow window(place.Dir, L"Rechner", L"Rechner eins");
    {
        KippwerkProcess program(place.Exe);
        program.WaitReady();
        window.ToForeground();
        const HWND menu = OpenMenu();
        const MenuLine item = ExpectProgramItem(menu, L"Rechner", false);
        Check(!window.Above(), "the window is on top before the rule");
        LeftClickAt(item.Center);
        Check(WaitFor([] { return !MenuOpen(); }, 10000), "the menu stayed open");
        ExpectAbove(window, "ticked, the window is not on top at once");
        ExpectRuleLines(place, {"Regel1=Rechner"});
        Check(SettingsText(place).starts_with("[General]"),
              "a new settings file does not start with its general section");

        ProgramWindow second(place.Dir, L"Rechner", L"Rechner zwei");
        ExpectAbove(second, "a new window of the program is not on top");
        window.ToForeground();
        ExpectProgramItem(OpenMenu(), L"Rechner", true);
        CloseMenus();
        ExitThroughMenu(program);
    }
    KippwerkProcess program(place.Exe);
    program.WaitReady();
    ProgramWindow third(place.Dir, L"Rechner", L"Rechner drei");
    ExpectAbove(third, "after a restart a new window of the program is not on top");
    ExitThroughMenu(program);
}

void RuleRemoved(const Setting& setting) {
    const auto place = PrepareCase(setting, "rule-removed");
    WriteFileBytes(place.Ini, "[General]\r\nSound=0\r\n" + kSection + "\r\nRegel1=Rechner\r\n");
    KippwerkProcess program(place.Exe);
    program.WaitReady();
    ProgramWindow window(place.Dir, L"Rechner", L"Rechner");
    ProgramWindow other(place.Dir, L"Rechner", L"Rechner zwei");
    ExpectAbove(window, "the ruled window is not on top");
    ExpectAbove(other, "the second ruled window is not on top");
    window.ToForeground();
    const MenuLine item = ExpectProgramItem(OpenMenu(), L"Rechner", true);
    LeftClickAt(item.Center);
    Check(WaitFor([&] { return !window.Above() && !other.Above(); }, 10000),
          "unticked, the program's windows did not come down");
    ExpectRuleLines(place, {});
    Check(IniValue(SettingsText(place), "General", "Sound") == "0", "the file lost Sound=0");
    ExitThroughMenu(program);
}

// Windows there before the start, and rules by hand whose program names are
// written in other letter case (beyond ASCII too), one narrowed by a title
// pattern.
void OpenAtTheStartWithATitlePattern(const Setting& setting) {
    const auto place = PrepareCase(setting, "open-at-the-start-title-pattern");
    WriteFileBytes(place.Ini, kSection +
                                  "\r\nRegel1 = rechner | *Notiz*\r\nRegel2=\xC3\xBC"
                                  "berblick\r\n");
    ProgramWindow notiz(place.Dir, L"Rechner", L"Rechner Notiz");
    ProgramWindow liste(place.Dir, L"Rechner", L"Rechner Liste");
    ProgramWindow overview(place.Dir, L"\u00DCberblick", L"Wochen\u00FCbersicht");
    KippwerkProcess program(place.Exe);
    program.WaitReady();
    ExpectAbove(notiz, "the matching window did not go up at the start");
    ExpectAbove(overview, "\u00DCberblick.exe's window did not go up for Regel2=\u00FCberblick");
    ProgramWindow later(place.Dir, L"Rechner", L"Zweite Notiz");
    ExpectAbove(later, "a new matching window did not go up");
    Check(!liste.Above(), "a window whose title does not match went up");
    ExitThroughMenu(program);
}

void TheListOfWindowsOnTop(const Setting& setting) {
    const auto place = PrepareCase(setting, "list-of-windows-on-top");
    WriteFileBytes(place.Ini, kSection + "\r\nRegel1=Rechner\r\n");
    ProgramWindow ruled(place.Dir, L"Rechner", L"Rechner");
    ProgramWindow own(place.Dir, L"Fremd", L"Eigenes oben", true);
    ProgramWindow plain(place.Dir, L"Anders", L"Unten");
    KippwerkProcess program(place.Exe);
    program.WaitReady();
    ExpectAbove(ruled, "the ruled window is not on top");
    Check(own.Above(), "the other program's window is not on top by itself");
    plain.ToForeground();

    const std::wstring ruledEntry = ListEntry(L"Rechner", L"Rechner", true);
    const std::wstring ownEntry = ListEntry(L"Eigenes oben", L"Fremd", false);
    HWND list = OpenList(OpenMenu());
    ExpectList(list, {{ruledEntry, true}, {ownEntry, false}, {L"Alle l\u00F6sen", false}});
    ExpectAllDownFirst(list, ruledEntry);
    LeftClickAt(ExpectLine(list, ruledEntry).Center);
    Check(WaitFor([&] { return !ruled.Above(); }, 10000), "the chosen window did not come down");

    ruled.ToForeground();
    plain.ToForeground();
    list = OpenList(OpenMenu());
    ExpectList(list, {{ownEntry, false}, {L"Alle l\u00F6sen", false}});
    LeftClickAt(ExpectLine(list, L"Alle l\u00F6sen").Center);
    Check(WaitFor([&] { return !own.Above(); }, 10000), "\"Alle l\u00F6sen\" left a window on top");

    list = OpenList(OpenMenu());
    ExpectList(list, {{L"(keine)", false}});
    CloseMenus();
    Check(!ruled.Above(), "the ruled window taken down went up again");
    ExpectRuleLines(place, {"Regel1=Rechner"});
    ExitThroughMenu(program);
}

// Titles are shown as they are: "&" is no access key's mark, and equal
// titles are numbered in the list's order.
void TheListShowsTitlesAsTheyAre(const Setting& setting) {
    const auto place = PrepareCase(setting, "list-shows-titles-as-they-are");
    KippwerkProcess program(place.Exe);
    program.WaitReady();
    ProgramWindow marks(place.Dir, L"Editor", L"Tom & Jerry_1", true);
    ProgramWindow first(place.Dir, L"Editor", L"Unbenannt", true);
    ProgramWindow second(place.Dir, L"Editor", L"Unbenannt", true);
    ProgramWindow plain(place.Dir, L"Anders", L"Unten");
    plain.ToForeground();

    const std::wstring marksEntry = ListEntry(L"Tom & Jerry_1", L"Editor", false);
    const std::wstring secondEntry = ListEntry(L"Unbenannt", L"Editor", false) + L" (2)";
    const HWND list = OpenList(OpenMenu());
    ExpectList(list, {{marksEntry, false},
                      {ListEntry(L"Unbenannt", L"Editor", false), false},
                      {secondEntry, false},
                      {L"Alle l\u00F6sen", false}});
    ExpectAllDownFirst(list, marksEntry);
    // The numbered entry is one window of the two: it alone comes down.
    LeftClickAt(ExpectLine(list, secondEntry).Center);
    Check(WaitFor([&] { return !first.Above() || !second.Above(); }, 10000),
          "the numbered entry took no window down");
    Check(first.Above() != second.Above() && marks.Above(),
          "the numbered entry took more than one window down");
    ExitThroughMenu(program);
}

void AktivOffAppliesNoRule(const Setting& setting) {
    const auto place = PrepareCase(setting, "aktiv-off-no-rule");
    WriteFileBytes(place.Ini, "[General]\r\nAktiv=0\r\n" + kSection + "\r\nRegel1=Rechner\r\n");
    ProgramWindow before(place.Dir, L"Rechner", L"Rechner vorher");
    KippwerkProcess program(place.Exe);
    program.WaitReady();
    ProgramWindow window(place.Dir, L"Rechner", L"Rechner");
    window.ToForeground();
    // The menu names the program and its rule: Kippwerk sees the window.
    ExpectProgramItem(OpenMenu(), L"Rechner", true);
    CloseMenus();
    Check(!window.Above() && !before.Above(), "with \"Aktiv\" off a rule was applied");

    Choose(Aktiv);
    ExpectAbove(window, "switched on, the rule was not applied to the window");
    ExpectAbove(before, "switched on, the rule was not applied to the earlier window");
    ProgramWindow after(place.Dir, L"Rechner", L"Rechner danach");
    ExpectAbove(after, "switched on, a new window did not go up");
    ExitThroughMenu(program);
}

void DamagedRuleLine(const Setting& setting) {
    const auto place = PrepareCase(setting, "damaged-rule-line");
    WriteFileBytes(place.Ini, kSection + "\r\nRegel1=| kaputt\r\nRegel2=Rechner\r\n");
    KippwerkProcess program(place.Exe);
    program.WaitReady();
    ExpectToolTip(
        L"Kippwerk - Aktiv\nRegel \u201ERegel1=| kaputt\u201C nicht lesbar, "
        L"\u00FCbersprungen");
    ProgramWindow window(place.Dir, L"Rechner", L"Rechner");
    ExpectAbove(window, "the good rule was not applied");
    Choose(Sound);
    ExpectStored(place, {"0", "1", "0"});
    ExpectRuleLines(place, {"Regel1=| kaputt", "Regel2=Rechner"});
    ExitThroughMenu(program);
}

// Wine (8) tells no activations, so there the window's staying down shows
// only that nothing else puts it up; the new window is the positive control.
void TakenDownWithTheHotKey(const Setting& setting) {
    const auto place = PrepareCase(setting, "ruled-window-taken-down-with-the-hotkey");
    WriteFileBytes(place.Ini, kSection + "\r\nRegel1=Rechner\r\n");
    KippwerkProcess program(place.Exe);
    program.WaitReady();
    ProgramWindow window(place.Dir, L"Rechner", L"Rechner eins");
    ExpectAbove(window, "the ruled window is not on top");
    window.ToForeground();
    PressHotKey();
    Check(WaitFor([&] { return !window.Above(); }, 10000), "the hotkey did not take it down");
    ProgramWindow other(place.Dir, L"Anders", L"Anderes Fenster");
    other.ToForeground();
    window.ToForeground();
    ProgramWindow second(place.Dir, L"Rechner", L"Rechner zwei");
    ExpectAbove(second, "a new window of the program did not go up");
    window.ToForeground();
    Sync();
    Check(!window.Above(), "the window the user took down went up again");
    ExitThroughMenu(program);
}

// Rules written into the file by hand while Kippwerk runs: the menu's rule
// takes a number of its own, and the program's item neither ticks for a title
// pattern nor takes its line away.
void HandWrittenLinesKept(const Setting& setting) {
    const auto place = PrepareCase(setting, "lines-written-by-hand-are-kept");
    WriteFileBytes(place.Ini, "[General]\r\n" + kSection + "\r\nRegel1=xclock\r\n");
    KippwerkProcess program(place.Exe);
    program.WaitReady();
    const std::vector<std::string> byHand = {"Regel1=xclock", "Regel4=Rechner",
                                             "Regel5=Viele | *Besprechung*"};
    std::string text = "[General]\r\n" + kSection + "\r\n";
    for (const auto& line : byHand) text += line + "\r\n";
    WriteFileBytes(place.Ini, text);
    ProgramWindow window(place.Dir, L"Viele", L"Viele Posteingang");
    window.ToForeground();
    LeftClickAt(ExpectProgramItem(OpenMenu(), L"Viele", false).Center);
    Check(WaitFor([] { return !MenuOpen(); }, 10000), "the menu stayed open");
    ExpectAbove(window, "ticked, the window is not on top");
    auto withItsRule = byHand;
    withItsRule.push_back("Regel6=Viele");
    ExpectRuleLines(place, withItsRule);

    window.ToForeground();
    LeftClickAt(ExpectProgramItem(OpenMenu(), L"Viele", true).Center);
    Check(WaitFor([&] { return !window.Above(); }, 10000), "unticked, the window stayed on top");
    ExpectRuleLines(place, byHand);
    ExitThroughMenu(program);
    ExpectRuleLines(place, byHand);
}

// The settings file written by hand while Kippwerk runs: a rule puts the
// program's window up, "Aktiv=0" makes a press do nothing, and "Aktiv=1"
// makes the next one act, which is the control for the press before.
void WrittenByHandWhileItRuns(const Setting& setting) {
    const auto place = PrepareCase(setting, "rule-and-aktiv-written-by-hand-while-it-runs");
    WriteFileBytes(place.Ini, "[General]\r\n");
    KippwerkProcess program(place.Exe);
    program.WaitReady();
    ProgramWindow window(place.Dir, L"Rechner", L"Rechner");
    ProgramWindow other(place.Dir, L"Anders", L"Anderes Fenster");
    WriteFileBytes(place.Ini, "[General]\r\n" + kSection + "\r\nRegel1=Rechner\r\n");
    ExpectAbove(window, "the rule written by hand did not put the window up");

    WriteFileBytes(place.Ini, "[General]\r\nAktiv=0\r\n" + kSection + "\r\nRegel1=Rechner\r\n");
    ExpectToolTip(L"Kippwerk - Inaktiv");
    other.ToForeground();
    PressHotKey();
    const std::string on = "[General]\r\nAktiv=1\r\n" + kSection + "\r\nRegel1=Rechner\r\n";
    WriteFileBytes(place.Ini, on);
    ExpectToolTip(L"Kippwerk - Aktiv");
    other.ToForeground();
    PressHotKey();
    ExpectAbove(other, "with Aktiv=1 written by hand a press did not put the window up");
    Check(ReadFileBytes(place.Ini) == on, "Kippwerk wrote the file that was written by hand");
    ExitThroughMenu(program);
}

}  // namespace

const std::vector<Case>& RulesCases() {
    static const std::vector<Case> cases = {
        {"rule-from-the-menu-then-new-windows-and-after-a-restart", RuleFromTheMenu},
        {"rule-removed-takes-the-programs-windows-down", RuleRemoved},
        {"windows-open-at-the-start-and-a-title-pattern", OpenAtTheStartWithATitlePattern},
        {"the-list-of-windows-on-top", TheListOfWindowsOnTop},
        {"the-list-shows-titles-as-they-are", TheListShowsTitlesAsTheyAre},
        {"aktiv-off-applies-no-rule", AktivOffAppliesNoRule},
        {"damaged-rule-line-is-told-and-kept", DamagedRuleLine},
        {"ruled-window-taken-down-with-the-hotkey-stays-down", TakenDownWithTheHotKey},
        {"rule-and-aktiv-written-by-hand-while-it-runs", WrittenByHandWhileItRuns},
        {"lines-written-by-hand-while-it-runs-are-kept", HandWrittenLinesKept},
    };
    return cases;
}

}  // namespace e2e
