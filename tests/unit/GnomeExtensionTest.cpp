/*
 * Checks the decisions made when Kippwerk asks the GNOME Shell to switch its extension on. The
 * state before the request, the Shell's answer, the switch for user extensions and the presence of
 * the files lead to one outcome. From that outcome follow the tray message, the tooltip line and
 * whether the key grabs may be placed now, later or not at all. Later state reports and the search
 * folders are tested separately; no Shell is needed, as all inputs are plain values.
 */
#include <gtest/gtest.h>

#include "GnomeExtension.h"

namespace kippwerk {
namespace {

using Outcome = GnomeExtensionOutcome;

struct ExtensionCase {
    const char* Name;
    // The Shell's number for the state, as in the case names: 1 enabled, 2 disabled, 3 error, 4
    // out of date, 6 initialized. Empty when it could not be read.
    GnomeExtensionStateBefore Before;
    // What the Shell answered to the request; empty when no answer came, which is not the same as
    // a refusal.
    std::optional<bool> Enabled;
    Outcome Expected;
    bool Told;      // a tray message
    bool HintLine;  // a line in the tooltip
    // On by default, so just the cases about it name it. FilesThere comes last, so a case that
    // sets it must spell out this one too.
    bool UserExtensionsOn = true;
    bool FilesThere = true;
};

class GnomeExtensionTest : public ::testing::TestWithParam<ExtensionCase> {};

TEST_P(GnomeExtensionTest, OutcomeAndWhatIsTold) {
    const auto& c = GetParam();
    const Outcome outcome =
        GnomeExtensionOutcomeOf(c.Before, c.Enabled, c.UserExtensionsOn, c.FilesThere);
    EXPECT_EQ(outcome, c.Expected);
    // Whether there is a text at all; the wording is checked further down.
    EXPECT_EQ(GnomeExtensionMessage(outcome).has_value(), c.Told);
    EXPECT_EQ(GnomeExtensionHintLine(outcome).has_value(), c.HintLine);
}

// Shows which fact wins. No answer outweighs a state of enabled, and a broken extension is
// reported as broken even while user extensions are off. A refusal means a new login if the files
// are there and a missing installation if they are not.
INSTANTIATE_TEST_SUITE_P(
    Answers, GnomeExtensionTest,
    ::testing::Values(
        ExtensionCase{"AlreadyEnabled", 1.0, true, Outcome::AlreadyOn, false, false},
        ExtensionCase{"Disabled", 2.0, true, Outcome::SwitchedOn, true, false},
        ExtensionCase{"Initialized", 6.0, true, Outcome::SwitchedOn, true, false},
        // Installed after the Shell started: it does not know the uuid.
        ExtensionCase{"Unknown", std::nullopt, false, Outcome::NeedsLogin, true, true},
        ExtensionCase{"RefusedThoughKnown", 2.0, false, Outcome::NeedsLogin, true, true},
        ExtensionCase{"Error", 3.0, true, Outcome::Broken, true, true},
        ExtensionCase{"OutOfDate", 4.0, true, Outcome::Broken, true, true},
        // The state could not be read, but the Shell switched it on: nothing is claimed.
        ExtensionCase{"StateUnread", std::nullopt, true, Outcome::AlreadyOn, false, false},
        ExtensionCase{"NoAnswer", 1.0, std::nullopt, Outcome::Unanswered, true, false},
        // Refused, and its files are in none of the Shell's folders.
        ExtensionCase{"NotInstalled", std::nullopt, false, Outcome::NotInstalled, true, true, true,
                      false},
        // GNOME's switch keeps every user's extension off: the Shell takes the request all the
        // same.
        ExtensionCase{"UserExtensionsOff", 2.0, true, Outcome::UserExtensionsOff, true, true,
                      false},
        ExtensionCase{"UserExtensionsOffButBroken", 4.0, true, Outcome::Broken, true, true, false}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(GnomeExtensionTest, LaterStatesTellWhetherTheGrabsAreThere) {
    EXPECT_EQ(GnomeExtensionRunsIn(1), true);             // enabled
    // A number the program does not know, here 99, counts as not running.
    for (const double gone : {2.0, 3.0, 4.0, 6.0, 99.0})  // disabled, error, out of date, ...
        EXPECT_EQ(GnomeExtensionRunsIn(gone), false) << gone;
    // While the Shell is still switching, no decision is made: an empty result, neither true nor
    // false.
    EXPECT_EQ(GnomeExtensionRunsIn(7), std::nullopt);  // disabling
    EXPECT_EQ(GnomeExtensionRunsIn(8), std::nullopt);  // enabling
}

TEST(GnomeExtensionTest, TheSwitchedOnMessageIsTheOneUsersSee) {
    // Compared in full, so a change to the wording has to be made here as well.
    EXPECT_EQ(GnomeExtensionMessage(Outcome::SwitchedOn),
              "Die GNOME-Erweiterung von Kippwerk wurde eingeschaltet.");
    EXPECT_NE(GnomeExtensionMessage(Outcome::NeedsLogin)->find("ab- und wieder anmelden"),
              std::string::npos);
    // Good news is no warning.
    EXPECT_EQ(GnomeExtensionMessageKind(Outcome::SwitchedOn), MessageKind::Information);
    for (const Outcome bad : {Outcome::NeedsLogin, Outcome::Broken, Outcome::Unanswered})
        EXPECT_EQ(GnomeExtensionMessageKind(bad), MessageKind::Warning);
}

TEST(GnomeExtensionTest, TheGrabsWaitForTheExtensionSwitchedOnUntilTheShellReportsItEnabled) {
    const std::optional<double> none;
    // These two need no further report: the grabs may be placed at once, even though the Shell's
    // answer is missing in the second case.
    EXPECT_EQ(GnomeExtensionRunsAfter(Outcome::AlreadyOn, none), true);
    EXPECT_EQ(GnomeExtensionRunsAfter(Outcome::Unanswered, none), true);
    for (const auto waits : {Outcome::SwitchedOn, Outcome::UserExtensionsOff}) {
        EXPECT_EQ(GnomeExtensionRunsAfter(waits, none), std::nullopt);
        EXPECT_EQ(GnomeExtensionRunsAfter(waits, 8.0), std::nullopt);  // enabling
        // A report of disabled keeps the grabs waiting here, while GnomeExtensionRunsIn takes the
        // same number as gone. The extension may yet come up, so false would give up too early.
        EXPECT_EQ(GnomeExtensionRunsAfter(waits, 2.0), std::nullopt);
        EXPECT_EQ(GnomeExtensionRunsAfter(waits, 1.0), true);
    }
    for (const auto never : {Outcome::NeedsLogin, Outcome::NotInstalled, Outcome::Broken})
        EXPECT_EQ(GnomeExtensionRunsAfter(never, 1.0), false);
}

TEST(GnomeExtensionTest, TheFoldersAreTheShellsUserFolderFirstThenTheSystemOnes) {
    using std::filesystem::path;
    const path tail = path("gnome-shell/extensions") / kGnomeExtensionUuid;
    // The data folder is given, so the home folder /h goes unused. The empty entry between the two
    // colons is dropped; kept, it would become a relative path.
    EXPECT_EQ(GnomeExtensionFolders("/d/home", "/h", "/a::/b"),
              (std::vector<path>{"/d/home" / tail, "/a" / tail, "/b" / tail}));
    // With no data folder the one under home takes its place, and an empty list gives the two
    // usual system folders.
    EXPECT_EQ(GnomeExtensionFolders(nullptr, "/h", ""),
              (std::vector<path>{"/h/.local/share" / tail, "/usr/local/share" / tail,
                                 "/usr/share" / tail}));
}

TEST(GnomeExtensionTest, NotInstalledTellsHowToInstallIt) {
    // Run from a build folder, the advice names that folder in a cmake command for the user's own
    // prefix.
    const auto fromBuild = GnomeExtensionMessage(
        Outcome::NotInstalled,
        GnomeExtensionInstallAdvice(std::filesystem::path("/src/build/linux")));
    EXPECT_NE(fromBuild->find("nicht installiert"), std::string::npos);
    EXPECT_NE(fromBuild->find("cmake --install /src/build/linux --component gnome-extension "
                              "--prefix ~/.local"),
              std::string::npos);
    // Without a build folder the program came from a package, so the advice is to install that
    // again.
    const auto fromPackage =
        GnomeExtensionMessage(Outcome::NotInstalled, GnomeExtensionInstallAdvice(std::nullopt));
    EXPECT_NE(fromPackage->find("--reinstall kippwerk"), std::string::npos);
    // The Shell accepted the request in this case, but the extension stays off, so the message
    // must not claim that it was switched on.
    EXPECT_EQ(GnomeExtensionMessage(Outcome::UserExtensionsOff)->find("wurde eingeschaltet"),
              std::string::npos);
}

}  // namespace
}  // namespace kippwerk
