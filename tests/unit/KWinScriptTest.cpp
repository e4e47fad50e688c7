#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "HotKeyCode.h"
#include "KWinScript.h"

namespace kippwerk {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

const KWinCallee kCallee{"org.kippwerk.Kippwerk", "/Kippwerk", "org.kippwerk.Kippwerk"};

struct SequenceCase {
    std::uint16_t Modifiers;
    std::uint16_t VirtualKey;
    std::optional<std::string> Keys;
};

class KWinKeySequenceTest : public ::testing::TestWithParam<SequenceCase> {};

TEST_P(KWinKeySequenceTest, NamesTheCombinationAsQtReadsIt) {
    EXPECT_EQ(KWinKeySequence(GetParam().Modifiers, GetParam().VirtualKey), GetParam().Keys);
}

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
    EXPECT_EQ(KWinShortcutName(0xC054), "Kippwerk 49236");
    EXPECT_NE(KWinShortcutName(0xC054), KWinShortcutName(0xC055));
}

struct GenerationCase {
    KWinGeneration Generation;
    std::string ActiveWindow;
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

TEST(KWinScriptPreludeTest, NamesTheCalleeEveryShortcutAndWhetherToAskAtOnce) {
    const auto text = KWinScriptPrelude(
        KWinGeneration::Plasma6,
        {{"Kippwerk 49236", "Ctrl+Alt+T"}, {"Kippwerk 49237", "Ctrl+Alt+U"}}, kCallee, false);
    EXPECT_THAT(text, HasSubstr("var kippwerkCallee = [\"org.kippwerk.Kippwerk\", \"/Kippwerk\", "
                                "\"org.kippwerk.Kippwerk\"];"));
    EXPECT_THAT(text, HasSubstr("var kippwerkShortcuts = [[\"Kippwerk 49236\", \"Ctrl+Alt+T\"], "
                                "[\"Kippwerk 49237\", \"Ctrl+Alt+U\"]];"));
    EXPECT_THAT(text, HasSubstr("var kippwerkAskAtOnce = false;"));
    EXPECT_THAT(KWinScriptPrelude(KWinGeneration::Plasma5, {}, kCallee, true),
                HasSubstr("var kippwerkShortcuts = [];\nvar kippwerkAskAtOnce = true;"));
}

TEST(KWinScriptPreludeTest, NamesAndPathsCannotBreakOutOfTheirStrings) {
    const auto text = KWinScriptPrelude(KWinGeneration::Plasma5, {{"a\"); evil(\"", "Ctrl+\\"}},
                                        {"svc\"", "/p\\", "if\nace"}, false);
    EXPECT_THAT(text, HasSubstr("\"a\\\"); evil(\\\"\""));
    EXPECT_THAT(text, HasSubstr("\"Ctrl+\\\\\""));
    EXPECT_THAT(text, HasSubstr("\"svc\\\"\", \"/p\\\\\", \"iface\""));
}

TEST(KWinGenerationTest, ToldByTheVersionInTheSupportInformation) {
    EXPECT_EQ(KWinGenerationFromSupportInformation("Version\n=======\nKWin version: 5.27.5\n"),
              KWinGeneration::Plasma5);
    EXPECT_EQ(KWinGenerationFromSupportInformation("KWin version: 6.0.90\n"),
              KWinGeneration::Plasma6);
    EXPECT_EQ(KWinGenerationFromSupportInformation("KWin version: 10.1"), KWinGeneration::Plasma6);
    EXPECT_EQ(KWinGenerationFromSupportInformation(""), KWinGeneration::Plasma5);
    EXPECT_EQ(KWinGenerationFromSupportInformation("KWin version: "), KWinGeneration::Plasma5);
}

}  // namespace
}  // namespace kippwerk
