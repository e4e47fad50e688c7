/*
 * Checks the tooltip text that TrayHint builds from a TrayHintState, both line by line and against
 * the limit kMaxHintLength. When room is short, the unreadable value from the file is shortened or
 * dropped first, and the last line is cut only if that is not enough. Two helpers are checked as
 * well: CutToCharacters, which shortens UTF-8 text, and RetryIntervalFromTestHook, which turns
 * optional text into a waiting time.
 */
#include <gtest/gtest.h>

#include "RetryInterval.h"
#include "TrayHint.h"

namespace kippwerk {
namespace {

std::size_t Characters(const std::string& text) {
    std::size_t count = 0;
    for (unsigned char c : text) count += (c & 0xC0) != 0x80;
    return count;
}

struct HintCase {
    const char* Name;
    // The rows fill this by position: name, active, combination in force, unreadable hotkey text,
    // taken, unreadable settings file, the way's notice and, where given, the unreadable rule
    // lines.
    TrayHintState State;
    std::string Hint;
};

class TrayHintTest : public ::testing::TestWithParam<HintCase> {};

TEST_P(TrayHintTest, LinesAndLength) {
    const std::string hint = TrayHint(GetParam().State);
    EXPECT_EQ(hint, GetParam().Hint);
    // The limit is in characters, so umlauts, quotation marks and the ellipsis count once despite
    // their several bytes.
    EXPECT_LE(Characters(hint), kMaxHintLength);
}

const std::string kLong(200, 'x');

// Three rows fill the hint to 127 characters. "LongValueAndTaken" needs 19 for the state line with
// its break, 1 for the second break and 29 for the taken line; that leaves 78 for the hotkey line,
// of which 35 go to the value. "NoRoomForTheValue" spends 17, 89 and 1 on what must stay, so only
// 20 characters of the taken line remain.
INSTANTIATE_TEST_SUITE_P(
    States, TrayHintTest,
    ::testing::Values(
        HintCase{"Plain",
                 {"Kippwerk", true, "Strg+Alt+T", std::nullopt, false, std::nullopt, std::nullopt},
                 "Kippwerk - Aktiv"},
        HintCase{"Taken",
                 {"Kippwerk", false, "Strg+Alt+T", std::nullopt, true, std::nullopt, std::nullopt},
                 "Kippwerk - Inaktiv\nStrg+Alt+T ist bereits belegt"},
        HintCase{
            "Unreadable",
            {"Kippwerk", true, "Strg+Alt+T", "Ctrl+Alt+\u00C4x", false, std::nullopt, std::nullopt},
            "Kippwerk - Aktiv\nHotKey \u201ECtrl+Alt+\u00C4x\u201C nicht lesbar, es gilt "
            "Strg+Alt+T"},
        HintCase{"ControlCharacters",
                 {"Kippwerk", true, "Strg+Alt+T", "a\tb\x1B", false, std::nullopt, std::nullopt},
                 "Kippwerk - Aktiv\nHotKey \u201Ea?b?\u201C nicht lesbar, es gilt Strg+Alt+T"},
        // A long value is shortened; the combination in force and the taken line stay whole.
        HintCase{"LongValueAndTaken",
                 {"Kippwerk", false, "Strg+Alt+T", kLong, true, std::nullopt, std::nullopt},
                 "Kippwerk - Inaktiv\nHotKey \u201E" + std::string(35, 'x') +
                     "\u2026\u201C nicht lesbar, es gilt Strg+Alt+T\nStrg+Alt+T ist bereits "
                     "belegt"},
        // A settings file that could not be read: its own line, before the hotkey's.
        HintCase{"UnreadableSettingsFile",
                 {"Kippwerk", true, "Strg+Alt+T", std::nullopt, true, "Kippwerk.ini", std::nullopt},
                 "Kippwerk - Aktiv\nKippwerk.ini nicht lesbar, es gelten die Voreinstellungen\n"
                 "Strg+Alt+T ist bereits belegt"},
        // The way's notice comes right after the state, before the hotkey's lines.
        HintCase{"WayNotice",
                 {"Kippwerk", true, "Strg+Alt+T", "Ctrl+Alt+\u00C4x", false, std::nullopt,
                  "GNOME-Erweiterung: bitte ab- und wieder anmelden"},
                 "Kippwerk - Aktiv\nGNOME-Erweiterung: bitte ab- und wieder anmelden\nHotKey "
                 "\u201ECtrl+Alt+\u00C4x\u201C nicht lesbar, es gilt Strg+Alt+T"},
        // No room for the value at all: it is left out.
        HintCase{"NoRoomForTheValue",
                 {"Kippwerk", true, std::string(60, 'k'), "Foo", true, std::nullopt, std::nullopt},
                 "Kippwerk - Aktiv\nHotKey nicht lesbar, es gilt " + std::string(60, 'k') + "\n" +
                     std::string(20, 'k')},
        // Rule lines that could not be read: one is named, several are counted;
        // a long hotkey line leaves the rules' line its shortest form.
        HintCase{"UnreadableRule",
                 {"Kippwerk",
                  true,
                  "Strg+Alt+T",
                  std::nullopt,
                  false,
                  std::nullopt,
                  std::nullopt,
                  {"Regel3=| x"}},
                 "Kippwerk - Aktiv\nRegel \u201ERegel3=| x\u201C nicht lesbar, übersprungen"},
        HintCase{"UnreadableRules",
                 {"Kippwerk",
                  true,
                  "Strg+Alt+T",
                  std::nullopt,
                  false,
                  std::nullopt,
                  std::nullopt,
                  {"a", "b"}},
                 "Kippwerk - Aktiv\n2 Regeln nicht lesbar, übersprungen"},
        HintCase{
            "UnreadableHotKeyAndRule",
            {"Kippwerk", true, "Strg+Alt+T", kLong, false, std::nullopt, std::nullopt, {kLong}},
            "Kippwerk - Aktiv\nHotKey \u201E" + std::string(34, 'x') +
                "\u2026\u201C nicht lesbar, es gilt Strg+Alt+T\nRegel nicht lesbar, "
                "übersprungen"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(CutToCharactersTest, NeverCutsASequence) {
    // The limit counts characters: two of them keep four bytes here, where a cut after two bytes
    // would leave a single letter.
    EXPECT_EQ(CutToCharacters("\u00C4\u00D6\u00DC", 2), "\u00C4\u00D6");
    EXPECT_EQ(CutToCharacters("ab", 5), "ab");
    EXPECT_EQ(CutToCharacters("ab", 0), "");
}

TEST(RetryIntervalTest, AMinuteUnlessTheTestHookSaysOtherwise) {
    using std::chrono::milliseconds;
    // A null pointer stands for a hook that is not set.
    EXPECT_EQ(RetryIntervalFromTestHook(nullptr), milliseconds(60000));
    EXPECT_EQ(RetryIntervalFromTestHook("500"), milliseconds(500));
    // Bad text gives the full minute and is not clamped or read in part: "99" does not become the
    // lowest allowed value, and "5s" does not become 5. The number must also stand alone, so the
    // leading blank in " 500" is enough to reject it, and the last text is too large for the
    // range.
    for (const char* bad : {"", "0", "99", "3600001", "-5", "5s", " 500", "99999999999999999999"})
        EXPECT_EQ(RetryIntervalFromTestHook(bad), milliseconds(60000)) << bad;
}

}  // namespace
}  // namespace kippwerk
