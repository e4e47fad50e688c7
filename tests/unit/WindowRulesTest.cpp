/*
 * Tests rules that pair a program name with an optional title pattern: their text form, the
 * wildcard match, and loading, adding and removing them in an ini file. The file tests share a
 * fixture with a temporary folder, and several compare the whole file text, so a write that
 * disturbs a foreign line shows up. Rules are loaded through a TIniFile before they are asked.
 * Where a test wants to see what was stored, it drops that object and loads fresh rules from the
 * same path.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>

#include "Fakes.h"
#include "IniFileStore.h"
#include "PosixDisk.h"
#include "WindowRules.h"

namespace kippwerk {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;

struct RoundTripCase {
    WindowRule Rule;
    std::string Value;  // as the file shows it
};

class RuleValueRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(RuleValueRoundTrip, WrittenAndReadBack) {
    const RoundTripCase& c = GetParam();
    EXPECT_EQ(FormatRuleValue(c.Rule), c.Value);
    const auto back = ParseRuleValue(c.Value);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Program, c.Rule.Program);
    EXPECT_EQ(back->TitlePattern, c.Rule.TitlePattern);
}

// A bar or backslash inside a part gets a backslash in front, and blanks at the ends become \x20,
// because parsing drops plain blanks around a part. An equals sign, semicolon or # stays as it is.
INSTANTIATE_TEST_SUITE_P(
    Values, RuleValueRoundTrip,
    ::testing::Values(RoundTripCase{{"Rechner", ""}, "Rechner"},
                      RoundTripCase{{"firefox", "*Besprechung*"}, "firefox | *Besprechung*"},
                      RoundTripCase{{"a=b;c", "x?y"}, "a=b;c | x?y"},
                      RoundTripCase{{"Größe", "Übersicht – *"}, "Größe | Übersicht – *"},
                      RoundTripCase{{"pipe|name", "back\\slash"}, "pipe\\|name | back\\\\slash"},
                      RoundTripCase{{" blank ", "tab\there"}, "\\x20blank\\x20 | tab\\x09here"},
                      RoundTripCase{{";first", "#"}, ";first | #"}));

TEST(RuleValueTest, HandWrittenFormsAndDamage) {
    const auto spaced = ParseRuleValue("  Rechner   |   *Notiz*  ");
    ASSERT_TRUE(spaced);
    EXPECT_EQ(spaced->Program, "Rechner");
    EXPECT_EQ(spaced->TitlePattern, "*Notiz*");
    // In order: three values without a program name, a second bare bar, a lone backslash at the
    // end, an unknown escape, and \x with one digit or with none that is hexadecimal.
    for (const char* damaged : {"", "   ", "| *x*", "a | b | c", "a\\", "a\\q", "a\\x4", "a\\xZZ"})
        EXPECT_FALSE(ParseRuleValue(damaged)) << damaged;
}

TEST(TitleMatchesTest, Table) {
    struct Case {
        const char* Pattern;
        const char* Title;
        bool Matches;
    };
    // A pattern has to cover the whole title, in the same letter case, and ? takes one UTF-8
    // character. The row with several stars against a long run of a has no match, which a matcher
    // that tries every split would take very long to find out.
    for (const Case& c : {
             Case{"Rechner", "Rechner", true},
             Case{"Rechner", "Rechner 2", false},
             Case{"Rechner", "rechner", false},
             Case{"*", "", true},
             Case{"*", "anything", true},
             Case{"*Besprechung*", "Team-Besprechung heute", true},
             Case{"*Besprechung", "Besprechung heute", false},
             Case{"?", "Ä", true},  // one character, two bytes
             Case{"??", "Ä", false},
             Case{"a*b*c", "axxbyyc", true},
             Case{"a*b*c", "axxbyy", false},
             Case{"*a*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
             Case{"", "", true},
             Case{"", "x", false},
         })
        EXPECT_EQ(TitleMatches(c.Pattern, c.Title), c.Matches) << c.Pattern << " / " << c.Title;
}

class WindowRulesFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("kippwerk-rules-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A folder may be left from a run with the same process id that ended before TearDown. The
        // ini file itself is not created, so a test without WriteFile starts with no file.
        fs::remove_all(dir);
        fs::create_directories(dir);
        path = dir / "Kippwerk.ini";
    }
    void TearDown() override { fs::remove_all(dir); }

    // Binary mode keeps \r\n as given, and the temporary stream closes at the end of the
    // statement, so the text is there for the next read.
    void WriteFile(const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
    std::string FileText() const { return ReadWholeFile(path).value_or("<missing>"); }
    std::unique_ptr<TIniFile> Open() {
        return std::make_unique<TIniFile>(std::make_unique<IniFileStore>(path, disk));
    }

    PosixDisk disk;
    fs::path dir;
    fs::path path;
};

TEST_F(WindowRulesFileTest, ReadsGoodLinesAndKeepsDamagedOnesUntouched) {
    // Regel1=Rechner, Regel2 and Regel9 are the three rules that count. Four lines are reported as
    // unreadable: one without an equals sign, one without a program, one that uses the key Regel1
    // again, and one whose key is not Regel with a number. The line starting with a semicolon is
    // not reported.
    const std::string before =
        "[General]\r\nSound=0\r\n\r\n[Immer im Vordergrund]\r\n; meine Regeln\r\n"
        "Regel1=Rechner\r\nRegel2 = firefox | *Besprechung*\r\nkaputt ohne Gleichheitszeichen\r\n"
        "Regel3=| nur Muster\r\nRegel1=doppelt\r\nAnders=xterm\r\nRegel9=Größe\r\n\r\n"
        "[Other]\r\nx=y\r\n";
    WriteFile(before);
    auto ini = Open();
    TWindowRules rules;
    rules.Load(*ini);
    EXPECT_EQ(rules.Count(), 3u);
    EXPECT_THAT(rules.UnreadableLines(),
                ElementsAre("kaputt ohne Gleichheitszeichen", "Regel3=| nur Muster",
                            "Regel1=doppelt", "Anders=xterm"));
    EXPECT_TRUE(rules.Matches("Rechner", "any title"));
    EXPECT_TRUE(rules.Matches("firefox", "Team-Besprechung"));
    EXPECT_FALSE(rules.Matches("firefox", "Nachrichten"));
    EXPECT_FALSE(rules.HasProgramRule("firefox"));  // a title pattern only
    EXPECT_TRUE(rules.HasProgramRule("Rechner"));
    EXPECT_TRUE(rules.Matches("Größe", ""));
    EXPECT_FALSE(rules.HasProgramRule("xterm"));

    // A new rule goes after the highest number; everything else stays as it was.
    EXPECT_EQ(rules.Add(*ini, "a=b;c"), WriteResult::Written);
    // Regel9 is the highest number, so the new line is Regel10. It stands before the blank line
    // that parts the section from [Other], and it ends in \r\n like the rest.
    const std::string added =
        "[General]\r\nSound=0\r\n\r\n[Immer im Vordergrund]\r\n; meine Regeln\r\n"
        "Regel1=Rechner\r\nRegel2 = firefox | *Besprechung*\r\nkaputt ohne Gleichheitszeichen\r\n"
        "Regel3=| nur Muster\r\nRegel1=doppelt\r\nAnders=xterm\r\nRegel9=Größe\r\n"
        "Regel10=a=b;c\r\n\r\n[Other]\r\nx=y\r\n";
    EXPECT_EQ(FileText(), added);

    // The program's line goes; the title pattern's line stays.
    EXPECT_EQ(rules.Remove(*ini, "Rechner"), WriteResult::Written);
    // firefox has only a rule with a title pattern, so no line goes, yet the call still reports
    // Written.
    EXPECT_EQ(rules.Remove(*ini, "firefox"), WriteResult::Written);
    EXPECT_FALSE(rules.HasProgramRule("Rechner"));
    EXPECT_TRUE(rules.Matches("firefox", "Team-Besprechung"));
    std::string removed = added;
    removed.erase(removed.find("Regel1=Rechner"), std::string("Regel1=Rechner\r\n").size());
    EXPECT_EQ(FileText(), removed);

    // The next start reads what this one wrote.
    ini.reset();
    auto again = Open();
    TWindowRules reread;
    reread.Load(*again);
    EXPECT_TRUE(reread.HasProgramRule("a=b;c"));
    EXPECT_FALSE(reread.HasProgramRule("Rechner"));
    // With the first Regel1 gone, the second is a rule of its own.
    EXPECT_TRUE(reread.HasProgramRule("doppelt"));
    // Regel2, the second Regel1, Regel9 and Regel10 make four; the former duplicate has left the
    // unreadable lines, so three remain there.
    EXPECT_EQ(reread.Count(), 4u);
    EXPECT_EQ(reread.UnreadableLines().size(), 3u);
}

TEST_F(WindowRulesFileTest, ANewFileGetsItsSection) {
    auto ini = Open();
    TWindowRules rules;
    rules.Load(*ini);
    EXPECT_EQ(rules.Add(*ini, "Rechner"), WriteResult::Written);
    EXPECT_EQ(rules.Add(*ini, " odd|name\\ "), WriteResult::Written);
    // General first, where people look.
    EXPECT_EQ(FileText(),
              "[General]\n[Immer im Vordergrund]\nRegel1=Rechner\n"
              "Regel2=\\x20odd\\|name\\\\\\x20\n");
    ini.reset();
    auto again = Open();
    TWindowRules reread;
    reread.Load(*again);
    EXPECT_TRUE(reread.HasProgramRule(" odd|name\\ "));
    EXPECT_TRUE(reread.UnreadableLines().empty());
}

// Lines written by hand while Kippwerk runs: the menu's rule takes a number
// none of them has, and its removal touches only the line it owns.
TEST_F(WindowRulesFileTest, LinesWrittenByHandMeanwhileAreKept) {
    WriteFile("[Immer im Vordergrund]\nRegel1=firefox\n");
    auto ini = Open();
    TWindowRules rules;
    rules.Load(*ini);
    // The file changes after Load, so the rules in memory know only Regel1 when Add is called. A
    // number taken from memory would give Regel2; the file's highest is 5, which gives Regel6.
    WriteFile(
        "[Immer im Vordergrund]\nRegel1=firefox\nRegel4=Rechner\n"
        "Regel5=Viele | *Besprechung*\n");

    EXPECT_EQ(rules.Add(*ini, "notepad"), WriteResult::Written);
    EXPECT_EQ(FileText(),
              "[Immer im Vordergrund]\nRegel1=firefox\nRegel4=Rechner\n"
              "Regel5=Viele | *Besprechung*\nRegel6=notepad\n");
    EXPECT_TRUE(rules.HasProgramRule("Rechner"));

    // A program's line written by hand meanwhile is not written twice.
    WriteFile(FileText() + "Regel7=xterm\n");
    EXPECT_EQ(rules.Add(*ini, "xterm"), WriteResult::Written);
    EXPECT_EQ(FileText().find("Regel8"), std::string::npos);

    // Viele has only a rule with a title pattern, so its line stays, while Regel4 goes and the
    // other lines keep their numbers.
    EXPECT_EQ(rules.Remove(*ini, "Viele"), WriteResult::Written);
    EXPECT_EQ(rules.Remove(*ini, "Rechner"), WriteResult::Written);
    EXPECT_EQ(FileText(),
              "[Immer im Vordergrund]\nRegel1=firefox\n"
              "Regel5=Viele | *Besprechung*\nRegel6=notepad\nRegel7=xterm\n");
    EXPECT_TRUE(rules.Matches("Viele", "Besprechung am Montag"));
}

TEST_F(WindowRulesFileTest, AnUnreadableFileIsNotReplaced) {
    fs::create_directories(path);  // a folder where the file should be
    auto ini = Open();
    TWindowRules rules;
    rules.Load(*ini);
    EXPECT_NE(rules.Add(*ini, "Rechner"), WriteResult::Written);
    EXPECT_TRUE(rules.HasProgramRule("Rechner"));  // for this run
    EXPECT_TRUE(fs::is_directory(path));
}

TEST(WindowRulesCaseTest, ProgramNamesCompareByThePlatformsRule) {
    // A stand-in for the platform's upper case, for the letters asked here.
    const ProgramNameKey upper = [](std::string_view name) {
        std::string key(name);
        for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // toupper handles single bytes here, and this letter is two bytes in UTF-8, so the pair is
        // replaced as a whole. The upper-case letter takes two bytes as well and does not contain
        // the one searched for, so the loop ends.
        for (std::size_t at; (at = key.find("\u00FC")) != std::string::npos;)
            key.replace(at, 2, "\u00DC");
        return key;
    };
    struct Case {
        bool IgnoreCase;
        const char* Written;
        const char* Asked;
        bool Same;
    };
    for (const Case& c : {Case{false, "XTerm", "XTerm", true}, Case{false, "XTerm", "xterm", false},
                          Case{true, "CALC", "calc", true}, Case{true, "calc", "calc2", false},
                          Case{true, "\u00FCberblick", "\u00DCberblick", true}}) {
        // An empty key function means that names are compared as they stand.
        TWindowRules rules(c.IgnoreCase ? upper : ProgramNameKey{});
        EXPECT_EQ(rules.SameProgram(c.Written, c.Asked), c.Same) << c.Written << " " << c.Asked;
    }
    TIniFile ini(
        std::make_unique<testing::MemoryRules>(std::vector<std::string>{"Regel1=\u00FCberblick"}));
    TWindowRules rules(upper);
    rules.Load(ini);
    EXPECT_TRUE(rules.Matches("\u00DCberblick", "any title"));
}

}  // namespace
}  // namespace kippwerk
