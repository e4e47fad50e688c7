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
    ::testing::Values(WayCase{"PlasmaWayland", {true, true, false}, Way::KWin},
                      WayCase{"GnomeWayland", {true, false, true}, Way::Gnome},
                      // GNOME on Xorg names no Wayland display: the X11 way.
                      WayCase{"GnomeXorg", {false, false, true}, Way::X11},
                      WayCase{"PlasmaXorg", {false, true, false}, Way::X11},
                      // Another compositor (sway and others): the X11 way through XWayland.
                      WayCase{"OtherWayland", {true, false, false}, Way::X11}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace kippwerk
