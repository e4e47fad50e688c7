#include <gtest/gtest.h>

#include "GnomeExtension.h"

namespace kippwerk {
namespace {

using Outcome = GnomeExtensionOutcome;

struct ExtensionCase {
    const char* Name;
    GnomeExtensionStateBefore Before;
    std::optional<bool> Enabled;
    Outcome Expected;
    bool Told;      // a tray message
    bool HintLine;  // a line in the tooltip
};

class GnomeExtensionTest : public ::testing::TestWithParam<ExtensionCase> {};

TEST_P(GnomeExtensionTest, OutcomeAndWhatIsTold) {
    const auto& c = GetParam();
    const Outcome outcome = GnomeExtensionOutcomeOf(c.Before, c.Enabled);
    EXPECT_EQ(outcome, c.Expected);
    EXPECT_EQ(GnomeExtensionMessage(outcome).has_value(), c.Told);
    EXPECT_EQ(GnomeExtensionHintLine(outcome).has_value(), c.HintLine);
}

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
        ExtensionCase{"NoAnswer", 1.0, std::nullopt, Outcome::Unanswered, true, false}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(GnomeExtensionTest, LaterStatesTellWhetherTheGrabsAreThere) {
    EXPECT_EQ(GnomeExtensionRunsIn(1), true);             // enabled
    for (const double gone : {2.0, 3.0, 4.0, 6.0, 99.0})  // disabled, error, out of date, ...
        EXPECT_EQ(GnomeExtensionRunsIn(gone), false) << gone;
    EXPECT_EQ(GnomeExtensionRunsIn(7), std::nullopt);  // disabling
    EXPECT_EQ(GnomeExtensionRunsIn(8), std::nullopt);  // enabling
}

TEST(GnomeExtensionTest, TheSwitchedOnMessageIsTheOneUsersSee) {
    EXPECT_EQ(GnomeExtensionMessage(Outcome::SwitchedOn),
              "Die GNOME-Erweiterung von Kippwerk wurde eingeschaltet.");
    EXPECT_NE(GnomeExtensionMessage(Outcome::NeedsLogin)->find("ab- und wieder anmelden"),
              std::string::npos);
    // Good news is no warning.
    EXPECT_EQ(GnomeExtensionMessageKind(Outcome::SwitchedOn), MessageKind::Information);
    for (const Outcome bad : {Outcome::NeedsLogin, Outcome::Broken, Outcome::Unanswered})
        EXPECT_EQ(GnomeExtensionMessageKind(bad), MessageKind::Warning);
}

}  // namespace
}  // namespace kippwerk
