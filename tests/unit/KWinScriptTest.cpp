/*
 * Checks the texts exchanged with KWin without a running KWin: key names, shortcut names, object
 * paths and the JavaScript prelude built from them. KWinGeneration selects the spelling, since
 * Plasma 5 and 6 name the same calls and paths differently. KWinScriptPrelude takes either a
 * shortcut list with a flag or a whole KWinScriptJob, and both ways are compared with exact pieces
 * of the script text.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "HotKeyCode.h"
#include "KWinScript.h"

namespace kippwerk {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Service, path and interface, in the order the script receives them. The first and third are
// equal here; the test with svc, /p and iface is the one that would notice them swapped.
const KWinCallee kCallee{"org.kippwerk.Kippwerk", "/Kippwerk", "org.kippwerk.Kippwerk"};

struct SequenceCase {
    std::uint16_t Modifiers;
    std::uint16_t VirtualKey;
    // Empty where the key has no name to give to KWin.
    std::optional<std::string> Keys;
};

class KWinKeySequenceTest : public ::testing::TestWithParam<SequenceCase> {};

TEST_P(KWinKeySequenceTest, NamesTheCombinationAsQtReadsIt) {
    EXPECT_EQ(KWinKeySequence(GetParam().Modifiers, GetParam().VirtualKey), GetParam().Keys);
}

// The modifiers come out in a fixed order whatever order they are combined in, as in Shift+Meta
// for kModWin | kModShift. Function keys count up from 0x70 for F1, so 0x87, 23 further on, is
// F24.
INSTANTIATE_TEST_SUITE_P(
    Keys, KWinKeySequenceTest,
    ::testing::Values(SequenceCase{kModControl | kModAlt, 'T', "Ctrl+Alt+T"},
                      SequenceCase{kModWin | kModShift, '5', "Shift+Meta+5"},
                      SequenceCase{kModAlt, 0x70, "Alt+F1"}, SequenceCase{0, 0x87, "F24"},
                      SequenceCase{kModControl, 0x21, "Ctrl+PgUp"},
                      SequenceCase{kModControl, 0xDC, "Ctrl+\\"},
                      SequenceCase{kModControl | kModAlt, 0x20, "Ctrl+Alt+Space"},
                      // No Qt name: the combination cannot be given to KWin.
                      SequenceCase{kModControl, 0xFF, std::nullopt},
                      SequenceCase{kModControl, 0x0100, std::nullopt},
                      SequenceCase{kModControl, 0, std::nullopt}));

TEST(KWinShortcutNameTest, EachCombinationHasItsOwnName) {
    // The number is the whole code in decimal: 0xC054 is 12 * 4096 + 84 = 49236.
    EXPECT_EQ(KWinShortcutName(0xC054), "Kippwerk 49236");
    EXPECT_NE(KWinShortcutName(0xC054), KWinShortcutName(0xC055));
}

struct GenerationCase {
    KWinGeneration Generation;
    std::string ActiveWindow;
    // Must not occur anywhere in the script. The search minds case, so the helper
    // kippwerkActiveWindow, with its capital A, does not count as activeWindow.
    std::string OtherSpelling;
    std::string ObjectPath7;
};

class KWinScriptPreludeTest : public ::testing::TestWithParam<GenerationCase> {};

TEST_P(KWinScriptPreludeTest, UsesTheGenerationsSpellingOnly) {
    const auto text = KWinScriptPrelude(GetParam().Generation, {{"Kippwerk 49236", "Ctrl+Alt+T"}},
                                        kCallee, false);
    EXPECT_THAT(text, HasSubstr("function kippwerkActiveWindow() { return " +
                                GetParam().ActiveWindow + "; }"));
    EXPECT_THAT(text, Not(HasSubstr(GetParam().OtherSpelling)));
    EXPECT_EQ(KWinScriptObjectPath(GetParam().Generation, 7), GetParam().ObjectPath7);
}

INSTANTIATE_TEST_SUITE_P(
    Generations, KWinScriptPreludeTest,
    ::testing::Values(GenerationCase{KWinGeneration::Plasma5, "workspace.activeClient",
                                     "activeWindow", "/7"},
                      GenerationCase{KWinGeneration::Plasma6, "workspace.activeWindow",
                                     "activeClient", "/Scripting/Script7"}));

// What KWin answers to Introspect on the scripts' parent, trimmed to the nodes.
constexpr std::string_view kPlasma5Root =
    "<node><interface name=\"org.freedesktop.DBus.Introspectable\"/>"
    "<node name=\"KWin\"/><node name=\"Scripting\"/><node name=\"1\"/><node name=\"12\"/></node>";
// The same two ids as above, but with a word before the number, so neither answer may match under
// the other generation.
constexpr std::string_view kPlasma6Scripting =
    "<node><interface name=\"org.kde.kwin.Scripting\"/>"
    "<node name=\"Script1\"/><node name=\"Script12\"/></node>";

TEST(KWinScriptObjectListedTest, FindsOnlyTheNodeOfThatNumberInTheGenerationsPlace) {
    EXPECT_EQ(KWinScriptsParentPath(KWinGeneration::Plasma5), "/");
    EXPECT_EQ(KWinScriptsParentPath(KWinGeneration::Plasma6), "/Scripting");
    // Ids 1 and 12 are both listed to show that the whole node name is compared: a search for the
    // bare digit would also find 2 inside 12.
    const struct {
        KWinGeneration Generation;
        std::string_view Introspection;
        int Id;
        bool Listed;
    } cases[] = {
        {KWinGeneration::Plasma5, kPlasma5Root, 1, true},
        {KWinGeneration::Plasma5, kPlasma5Root, 12, true},
        {KWinGeneration::Plasma5, kPlasma5Root, 2, false},  // not a prefix of 12
        {KWinGeneration::Plasma5, kPlasma6Scripting, 1, false},
        {KWinGeneration::Plasma6, kPlasma6Scripting, 1, true},
        {KWinGeneration::Plasma6, kPlasma6Scripting, 0, false},
        {KWinGeneration::Plasma6, kPlasma5Root, 1, false},
        {KWinGeneration::Plasma6, "", 1, false},  // KWin gave no answer
    };
    // The text and id are printed on failure, as the rows have no names of their own.
    for (const auto& c : cases)
        EXPECT_EQ(KWinScriptObjectListed(c.Generation, c.Introspection, c.Id), c.Listed)
            << c.Introspection << " " << c.Id;
}

TEST(KWinScriptPreludeTest, NamesTheCalleeEveryShortcutAndWhetherToAskAtOnce) {
    const auto text = KWinScriptPrelude(
        KWinGeneration::Plasma6,
        {{"Kippwerk 49236", "Ctrl+Alt+T"}, {"Kippwerk 49237", "Ctrl+Alt+U"}}, kCallee, false);
    EXPECT_THAT(text, HasSubstr("var kippwerkCallee = [\"org.kippwerk.Kippwerk\", \"/Kippwerk\", "
                                "\"org.kippwerk.Kippwerk\"];"));
    EXPECT_THAT(text, HasSubstr("var kippwerkShortcuts = [[\"Kippwerk 49236\", \"Ctrl+Alt+T\"], "
                                "[\"Kippwerk 49237\", \"Ctrl+Alt+U\"]];"));
    EXPECT_THAT(text, HasSubstr("var kippwerkAskAtOnce = false;"));
    // An empty list still has to give a valid array, because the script declares the variable in
    // any case.
    EXPECT_THAT(KWinScriptPrelude(KWinGeneration::Plasma5, {}, kCallee, true),
                HasSubstr("var kippwerkShortcuts = [];\nvar kippwerkAskAtOnce = true;"));
}

struct WindowSpellingCase {
    KWinGeneration Generation;
    std::vector<std::string> Spellings;
    std::vector<std::string> OtherSpellings;
};

class KWinScriptWindowsTest : public ::testing::TestWithParam<WindowSpellingCase> {};

TEST_P(KWinScriptWindowsTest, FollowsTheWindowsInTheGenerationsSpellingOnly) {
    KWinScriptJob job;
    // The job's other fields keep their defaults, so the text differs between the cases by
    // generation alone.
    job.ReportWindows = true;
    const auto text = KWinScriptPrelude(GetParam().Generation, job, kCallee);
    for (const auto& spelling : GetParam().Spellings) EXPECT_THAT(text, HasSubstr(spelling));
    // One foreign spelling is enough to fail: a script calling a member that its KWin does not
    // have stops with an error.
    for (const auto& spelling : GetParam().OtherSpellings)
        EXPECT_THAT(text, Not(HasSubstr(spelling)));
}

INSTANTIATE_TEST_SUITE_P(
    Generations, KWinScriptWindowsTest,
    ::testing::Values(
        WindowSpellingCase{
            KWinGeneration::Plasma5,
            {"function kippwerkWindowList() { return workspace.clientList(); }",
             "function kippwerkOnWindowAdded(f) { workspace.clientAdded.connect(f); }",
             "function kippwerkOnWindowRemoved(f) { "
             "workspace.clientRemoved.connect(f); }",
             "function kippwerkOnWindowActivated(f) { "
             "workspace.clientActivated.connect(f); }"},
            {"windowList", "windowAdded", "windowRemoved", "windowActivated"}},
        WindowSpellingCase{
            KWinGeneration::Plasma6,
            {"function kippwerkWindowList() { return workspace.windowList(); }",
             "function kippwerkOnWindowAdded(f) { workspace.windowAdded.connect(f); }",
             "function kippwerkOnWindowRemoved(f) { "
             "workspace.windowRemoved.connect(f); }",
             "function kippwerkOnWindowActivated(f) { "
             "workspace.windowActivated.connect(f); }"},
            {"clientList", "clientAdded", "clientRemoved", "clientActivated"}}));

TEST(KWinScriptPreludeTest, TellsWhetherToReportTheWindowsAndWhichChangesToGive) {
    // The form without a job has no place for windows or changes, so both variables must still
    // appear, switched off and empty.
    EXPECT_THAT(KWinScriptPrelude(KWinGeneration::Plasma6, {{"Kippwerk 49236", "Ctrl+Alt+T"}},
                                  kCallee, false),
                HasSubstr("var kippwerkReportWindows = false;\nvar kippwerkChanges = [];\n"));
    KWinScriptJob job;
    job.ReportWindows = true;
    job.Changes = {{"{6c3a-11}", true}, {"{6c3a-12}", false}};
    const auto text = KWinScriptPrelude(KWinGeneration::Plasma5, job, kCallee);
    // One search across four lines also fixes their order and that nothing stands between them.
    EXPECT_THAT(text, HasSubstr("var kippwerkShortcuts = [];\nvar kippwerkAskAtOnce = false;\n"
                                "var kippwerkReportWindows = true;\n"
                                "var kippwerkChanges = [[\"{6c3a-11}\", true], "
                                "[\"{6c3a-12}\", false]];\n"));
}

TEST(KWinScriptPreludeTest, NamesAndPathsCannotBreakOutOfTheirStrings) {
    // These strings end up inside JavaScript source. An unescaped quote would end the literal
    // early and let the rest, here evil(, run as code; a trailing backslash would swallow the
    // closing quote.
    const auto text = KWinScriptPrelude(KWinGeneration::Plasma5, {{"a\"); evil(\"", "Ctrl+\\"}},
                                        {"svc\"", "/p\\", "if\nace"}, false);
    EXPECT_THAT(text, HasSubstr("\"a\\\"); evil(\\\"\""));
    EXPECT_THAT(text, HasSubstr("\"Ctrl+\\\\\""));
    // The line break in "if\nace" is left out rather than escaped, giving iface; a raw one would
    // break the literal.
    EXPECT_THAT(text, HasSubstr("\"svc\\\"\", \"/p\\\\\", \"iface\""));
    KWinScriptJob job;
    // The id of a change goes through the same quoting; its brackets stay as they are, harmless
    // once the quotes are escaped.
    job.Changes = {{"x\"]]; evil(); [[\"", true}};
    EXPECT_THAT(KWinScriptPrelude(KWinGeneration::Plasma6, job, kCallee),
                HasSubstr("[[\"x\\\"]]; evil(); [[\\\"\", true]]"));
}

TEST(KWinGenerationTest, ToldByTheVersionInTheSupportInformation) {
    EXPECT_EQ(KWinGenerationFromSupportInformation("Version\n=======\nKWin version: 5.27.5\n"),
              KWinGeneration::Plasma5);
    EXPECT_EQ(KWinGenerationFromSupportInformation("KWin version: 6.0.90\n"),
              KWinGeneration::Plasma6);
    // The major version is read as a number: 10 counts as newer than 5, where its first digit
    // alone would not.
    EXPECT_EQ(KWinGenerationFromSupportInformation("KWin version: 10.1"), KWinGeneration::Plasma6);
    // Without a version, be it no text at all or nothing behind the colon, the answer falls back
    // to Plasma5.
    EXPECT_EQ(KWinGenerationFromSupportInformation(""), KWinGeneration::Plasma5);
    EXPECT_EQ(KWinGenerationFromSupportInformation("KWin version: "), KWinGeneration::Plasma5);
}

}  // namespace
}  // namespace kippwerk
