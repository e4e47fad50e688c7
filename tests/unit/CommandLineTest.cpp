/*
 * Pins the rules by which a command line is cut into numbered arguments and by which one argument
 * is taken as a start switch. The steps chain: CommandLineArgument drops the quotes, then
 * ParseStartSwitch compares what is left without trimming it or ignoring case.
 */
#include <gtest/gtest.h>

#include "CommandLine.h"

namespace kippwerk {
namespace {

struct ArgumentCase {
    const char* CommandLine;
    const char* Argument1;
};

class CommandLineArgumentTest : public ::testing::TestWithParam<ArgumentCase> {};

TEST_P(CommandLineArgumentTest, TakesArgumentOne) {
    EXPECT_EQ(CommandLineArgument(GetParam().CommandLine, 1), GetParam().Argument1);
}

// A quote only switches quoting on or off, even in mid-word. In the row a\"b c the backslash stays
// as text and the quote opens a section that runs to the end of the line, so the space belongs to
// the argument: a\b c.
INSTANTIATE_TEST_SUITE_P(
    Rules, CommandLineArgumentTest,
    ::testing::Values(
        ArgumentCase{"Kippwerk.exe", ""}, ArgumentCase{"", ""},
        ArgumentCase{"Kippwerk.exe /KippSet", "/KippSet"},
        ArgumentCase{"\"C:\\Program Files\\Kippwerk.exe\" /KippSet x", "/KippSet"},
        ArgumentCase{"Kippwerk.exe \"/KippSet\"", "/KippSet"},  // quotes dropped
        ArgumentCase{"Kippwerk.exe /Kipp\"Set\"AndTerminate", "/KippSetAndTerminate"},
        ArgumentCase{"Kippwerk.exe \"\" /KippSet", "/KippSet"},        // empty quoted: skipped
        ArgumentCase{"Kippwerk.exe \t\x01\x1F /KippSet", "/KippSet"},  // codes 1-32 separate
        ArgumentCase{"Kippwerk.exe \"a b\" /KippSet", "a b"},
        ArgumentCase{"Kippwerk.exe \"unterminated arg", "unterminated arg"},
        ArgumentCase{"Kippwerk.exe a\\\"b c", "a\\b c"},  // no escapes
        ArgumentCase{"Kippwerk.exe Überall", "Überall"}));

TEST(CommandLineTest, LaterArgumentsAndMissingOnes) {
    EXPECT_EQ(CommandLineArgument("k.exe a /KippSet", 2), "/KippSet");
    // An index past the end gives an empty string, not an error.
    EXPECT_EQ(CommandLineArgument("k.exe a", 5), "");
    EXPECT_EQ(CommandLineArgument("\"C:\\x y\\k.exe\" a", 0), "C:\\x y\\k.exe");
}

TEST(StartSwitchTest, ComparesWholeAndCaseSensitively) {
    // One switch is a prefix of the other, so a prefix match would confuse them.
    const std::pair<const char*, StartSwitch> cases[] = {
        {"/KippSet", StartSwitch::KippSet},
        {"/KippSetAndTerminate", StartSwitch::KippSetAndTerminate},
        {"", StartSwitch::None},
        {"/kippset", StartSwitch::None},
        {"/KIPPSETANDTERMINATE", StartSwitch::None},
        {"/KippSe", StartSwitch::None},
        {"/KippSetX", StartSwitch::None},
        {"KippSet", StartSwitch::None},
        {" /KippSet", StartSwitch::None},
    };
    for (const auto& [argument, expected] : cases)
        EXPECT_EQ(ParseStartSwitch(argument), expected) << argument;
}

TEST(StartSwitchTest, SwitchInArgumentTwoIsIgnored) {
    // Argument 1 is x here.
    EXPECT_EQ(ParseStartSwitch(CommandLineArgument("k.exe x /KippSet", 1)), StartSwitch::None);
}

}  // namespace
}  // namespace kippwerk
