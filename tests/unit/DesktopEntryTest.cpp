/*
 * Checks how a program path is quoted for the Exec line of a desktop entry, how the path is read
 * back from it, and the autostart entry that carries the line. Each path case runs in both
 * directions, so the writer and the reader cannot drift apart unnoticed. Malformed values must
 * give no program at all instead of a guess.
 */
#include <gtest/gtest.h>

#include "DesktopEntry.h"

namespace kippwerk {
namespace {

// Exec is the value as it stands in the file, and the C++ literal adds its own escaping on top.
// The quote in /tmp/a"b takes one backslash, which is then doubled, so the file holds two and the
// literal spells four plus an escaped quote. A backslash in the path ends up as four in the file.
struct ExecCase {
    const char* Path;
    const char* Exec;
};

class DesktopEntryExecTest : public ::testing::TestWithParam<ExecCase> {};

TEST_P(DesktopEntryExecTest, QuotesAndEscapesAndUnquotesToThePath) {
    EXPECT_EQ(DesktopEntryExec(GetParam().Path), GetParam().Exec);
    EXPECT_EQ(DesktopEntryExecProgram(GetParam().Exec), GetParam().Path);
}

// Inside quotes `"`, `` ` ``, `$` and `\` take a backslash, `%` is doubled, and
// then every backslash is doubled once more for the string value.
INSTANTIATE_TEST_SUITE_P(
    HostilePaths, DesktopEntryExecTest,
    ::testing::Values(ExecCase{"/usr/bin/kippwerk", "\"/usr/bin/kippwerk\""},
                      ExecCase{"/opt/my apps/kippwerk", "\"/opt/my apps/kippwerk\""},
                      ExecCase{"/tmp/a\"b", "\"/tmp/a\\\\\"b\""},
                      ExecCase{"/tmp/`id`", "\"/tmp/\\\\`id\\\\`\""},
                      ExecCase{"/tmp/$HOME", "\"/tmp/\\\\$HOME\""},
                      ExecCase{"/tmp/back\\slash", "\"/tmp/back\\\\\\\\slash\""},
                      ExecCase{"/tmp/100%/%f", "\"/tmp/100%%/%%f\""},
                      ExecCase{"/tmp/it's;&|<>*?#()~", "\"/tmp/it's;&|<>*?#()~\""},
                      ExecCase{"/tmp/Größe/kippwerk", "\"/tmp/Größe/kippwerk\""},
                      ExecCase{"/tmp/new\nline\ttab", "\"/tmp/new\\nline\\ttab\""}));

TEST(DesktopEntryExecProgramTest, MalformedValues) {
    EXPECT_EQ(DesktopEntryExecProgram(""), std::nullopt);
    EXPECT_EQ(DesktopEntryExecProgram("\"/no/closing"), std::nullopt);
    EXPECT_EQ(DesktopEntryExecProgram("\"/bad\\\\q\""), std::nullopt);  // \q inside quotes
    EXPECT_EQ(DesktopEntryExecProgram("/a/%f"), std::nullopt);          // a field code
    // A lone backslash at the end has nothing to escape.
    EXPECT_EQ(DesktopEntryExecProgram("trailing\\"), std::nullopt);
    // Without quotes the program ends at the first space, and the arguments are left out of the
    // result.
    EXPECT_EQ(DesktopEntryExecProgram("/usr/bin/kippwerk --flag"), "/usr/bin/kippwerk");
}

TEST(AutostartDesktopEntryTest, IsAnApplicationEntryThatRunsTheCommand) {
    const std::string text = AutostartDesktopEntry("Kippwerk", "\"/opt/k w/kippwerk\"");
    // Searching backwards from position 0 can match at the start alone, so this tests that the
    // group header comes first.
    EXPECT_EQ(text.rfind("[Desktop Entry]\n", 0), 0u);
    EXPECT_NE(text.find("\nType=Application\n"), std::string::npos);
    EXPECT_NE(text.find("\nName=Kippwerk\n"), std::string::npos);
    // The command arrives already quoted and must be taken over unchanged; quoting it again would
    // break it.
    EXPECT_NE(text.find("\nExec=\"/opt/k w/kippwerk\"\n"), std::string::npos);
}

}  // namespace
}  // namespace kippwerk
