/*
 * Checks ToggleTopMost, which flips the foreground window into or out of the topmost band and,
 * with sound on, tells the outcome with one of two beeps. FakeWindowSystem notes requests and
 * beeps in one list, so their order is checked too. The fake can also refuse, ignore or delay a
 * request, and the beep must match what became of it.
 */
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
    // The direction comes from the window's present state: 42 is not in the band, so it goes in,
    // and the same call then takes it out.
    ToggleTopMost(windows, true);
    EXPECT_TRUE(windows.TopMost.contains(42));
    ToggleTopMost(windows, true);
    EXPECT_FALSE(windows.TopMost.contains(42));
    EXPECT_THAT(windows.Calls, ElementsAre("TopMost 42", "Beep", "NoTopMost 42", "Beep"));
}

TEST(ToggleTopMostTest, WindowMadeTopMostByAnyoneLosesIt) {
    FakeWindowSystem windows;
    windows.Foreground = 7;
    // Put in the band without ToggleTopMost, which therefore cannot rely on a record of its own
    // flips.
    windows.TopMost.insert(7);
    ToggleTopMost(windows, false);
    EXPECT_THAT(windows.Calls, ElementsAre("NoTopMost 7"));  // sound off: silent
}

TEST(ToggleTopMostTest, RefusedFlipSoundsTheFailureAndAsksAgainNextTime) {
    FakeWindowSystem windows;
    windows.Foreground = 9;
    windows.Refuse = true;
    ToggleTopMost(windows, true);
    // The refusal left 9 outside the band, so the second call asks for "TopMost" again and not for
    // "NoTopMost".
    ToggleTopMost(windows, true);
    EXPECT_THAT(windows.Calls, ElementsAre("TopMost 9", "FailureBeep", "TopMost 9", "FailureBeep"));
}

class NotAnApplicationWindowTest : public ::testing::TestWithParam<WindowKind> {};

TEST_P(NotAnApplicationWindowTest, IsLeftAloneWithoutASound) {
    FakeWindowSystem windows;
    windows.Foreground = 3;
    // Only the kind differs from an ordinary foreground window, so the kind alone must stop both
    // the request and the failure beep.
    windows.Kinds[3] = GetParam();
    ToggleTopMost(windows, true);
    EXPECT_TRUE(windows.Calls.empty());
    EXPECT_TRUE(windows.TopMost.empty());
}

INSTANTIATE_TEST_SUITE_P(Kinds, NotAnApplicationWindowTest,
                         ::testing::Values(WindowKind::Desktop, WindowKind::Panel,
                                           WindowKind::Own));

struct AnswerCase {
    const char* Name;
    bool Ignored;  // the window manager leaves the state as it was
    const char* Sound;
};

class LateAnswerTest : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(LateAnswerTest, SoundWaitsForTheAnswerAndTellsWhatCameOfIt) {
    FakeWindowSystem windows;
    windows.Foreground = 4;
    // Holds the answer back until Settle, as with a window manager that replies later.
    windows.Deferred = true;
    // An ignored request is not refused when sent; the failure shows only in the unchanged state
    // once the answer is due.
    windows.Ignored = GetParam().Ignored;
    ToggleTopMost(windows, true);
    EXPECT_THAT(windows.Calls, ElementsAre("TopMost 4"));  // sent at once, no sound yet
    windows.Settle();
    EXPECT_THAT(windows.Calls, ElementsAre("TopMost 4", GetParam().Sound));
}

INSTANTIATE_TEST_SUITE_P(Answers, LateAnswerTest,
                         ::testing::Values(AnswerCase{"Changed", false, "Beep"},
                                           AnswerCase{"Unchanged", true, "FailureBeep"}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(ToggleTopMostTest, SoundOffWaitsForNothing) {
    FakeWindowSystem windows;
    windows.Foreground = 4;
    windows.Deferred = true;
    ToggleTopMost(windows, false);
    // Only the beep needs the answer, so with sound off no wait may be left behind.
    EXPECT_TRUE(windows.Waiting.empty());
}

}  // namespace
}  // namespace kippwerk
