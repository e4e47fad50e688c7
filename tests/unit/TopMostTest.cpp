#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Fakes.h"
#include "TopMost.h"

namespace kippwerk {
namespace {

using ::testing::ElementsAre;
using testing::FakeWindowSystem;

TEST(ToggleTopMostTest, NoForegroundWindowDoesNothingAndIsSilent) {
    FakeWindowSystem windows;
    ToggleTopMost(windows, true);
    EXPECT_TRUE(windows.Calls.empty());
}

TEST(ToggleTopMostTest, FlipsIntoAndOutOfTheBandThenSounds) {
    FakeWindowSystem windows;
    windows.Foreground = 42;
    ToggleTopMost(windows, true);
    EXPECT_TRUE(windows.TopMost.contains(42));
    ToggleTopMost(windows, true);
    EXPECT_FALSE(windows.TopMost.contains(42));
    EXPECT_THAT(windows.Calls, ElementsAre("TopMost 42", "Beep", "NoTopMost 42", "Beep"));
}

TEST(ToggleTopMostTest, WindowMadeTopMostByAnyoneLosesIt) {
    FakeWindowSystem windows;
    windows.Foreground = 7;
    windows.TopMost.insert(7);
    ToggleTopMost(windows, false);
    EXPECT_THAT(windows.Calls, ElementsAre("NoTopMost 7"));  // sound off: silent
}

TEST(ToggleTopMostTest, RefusedFlipSoundsTheFailureAndAsksAgainNextTime) {
    FakeWindowSystem windows;
    windows.Foreground = 9;
    windows.Refuse = true;
    ToggleTopMost(windows, true);
    ToggleTopMost(windows, true);
    EXPECT_THAT(windows.Calls, ElementsAre("TopMost 9", "FailureBeep", "TopMost 9", "FailureBeep"));
}

}  // namespace
}  // namespace kippwerk
