#include <gtest/gtest.h>

#include "WayChoice.h"

namespace kippwerk {
namespace {

struct WayCase {
    const char* Name;
    SessionFacts Facts;
    Way Expected;
};

class WayChoiceTest : public ::testing::TestWithParam<WayCase> {};

TEST_P(WayChoiceTest, CompositorDecides) {
    EXPECT_EQ(WayOfSession(GetParam().Facts), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Sessions, WayChoiceTest,
    ::testing::Values(WayCase{"PlasmaWayland", {true, true, false, true}, Way::KWin},
                      WayCase{"GnomeWayland", {true, false, true, true}, Way::Gnome},
                      // GNOME on Xorg names no Wayland display: the X11 way.
                      WayCase{"GnomeXorg", {false, false, true, true}, Way::X11},
                      WayCase{"PlasmaXorg", {false, true, false, true}, Way::X11},
                      // Another compositor (sway and others): the X11 way through XWayland.
                      WayCase{"OtherWayland", {true, false, false, true}, Way::X11},
                      // Not switched on: GNOME on Wayland stays with the X11 way.
                      WayCase{"GnomeWaySwitchedOff", {true, false, true, false}, Way::X11},
                      WayCase{"PlasmaWhatever", {true, true, false, false}, Way::KWin}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(GnomeWaySwitchTest, OnlyOneSwitchesItOn) {
    for (const auto& [value, on] :
         {std::pair{"1", true}, {"0", false}, {"", false}, {"yes", false}}) {
        setenv("KIPPWERK_GNOME_WAY", value, 1);
        EXPECT_EQ(GnomeWaySwitchedOn(), on) << value;
    }
    unsetenv("KIPPWERK_GNOME_WAY");
    EXPECT_FALSE(GnomeWaySwitchedOn());
}

}  // namespace
}  // namespace kippwerk
