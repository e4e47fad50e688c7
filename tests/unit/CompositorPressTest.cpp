/*
 * Takes CompositorPress through a press in its required order: Begin notes the window's state,
 * ToggleTopMost sets the answer, and Flipped reports whether the window changed, which is when the
 * sound comes. The sound goes to a fake whose call log is compared.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "CompositorPress.h"
#include "Fakes.h"

namespace kippwerk {
namespace {

using ::testing::ElementsAre;
using testing::FakeWindowSystem;

struct PressCase {
    bool HasWindow;
    bool Above;
    bool SoundOn;
    bool Changed;  // the script's report
    // The state asked for, the opposite of Above; empty leaves the window alone.
    std::string_view Answer;
    std::vector<std::string> Sounds;
};

class CompositorPressTest : public ::testing::TestWithParam<PressCase> {};

TEST_P(CompositorPressTest, AnswersThenSoundsAfterTheReport) {
    const auto& c = GetParam();
    FakeWindowSystem sound;
    // The callback holds a reference to the fake, which therefore has to be declared first and
    // outlive the press.
    CompositorPress press([&sound](BeepKind kind) { sound.Beep(kind); });
    press.Begin(c.HasWindow, c.Above);
    ToggleTopMost(press, c.SoundOn);
    EXPECT_EQ(press.Answer(), c.Answer);
    EXPECT_TRUE(sound.Calls.empty());  // nothing before the window changed
    // Without an answer there is nothing to report, so Changed has no effect in the last case.
    if (!c.Answer.empty()) press.Flipped(c.Changed);
    EXPECT_EQ(sound.Calls, c.Sounds);
}

INSTANTIATE_TEST_SUITE_P(Presses, CompositorPressTest,
                         ::testing::Values(PressCase{true, false, true, true, "above", {"Beep"}},
                                           PressCase{true, true, true, true, "normal", {"Beep"}},
                                           PressCase{
                                               true, false, true, false, "above", {"FailureBeep"}},
                                           PressCase{true, false, false, true, "above", {}},
                                           PressCase{true, true, false, false, "normal", {}},
                                           // Desktop, panel or no window: left alone, silent.
                                           PressCase{false, false, true, true, "", {}}));

TEST(CompositorPressTest, InactiveProgramLeavesTheWindowAlone) {
    FakeWindowSystem sound;
    CompositorPress press([&sound](BeepKind kind) { sound.Beep(kind); });
    press.Begin(true, false);
    // "Aktiv" off: the core never toggles.
    EXPECT_EQ(press.Answer(), "");
    // A report with no toggle before it stays silent.
    press.Flipped(true);
    EXPECT_TRUE(sound.Calls.empty());
}

TEST(CompositorPressTest, EachReportSoundsOnceAndANewPressForgetsTheOld) {
    FakeWindowSystem sound;
    CompositorPress press([&sound](BeepKind kind) { sound.Beep(kind); });
    press.Begin(true, false);
    ToggleTopMost(press, true);
    // Begins again before any report: the pending "above" is dropped, and the next toggle starts
    // from a window already above.
    press.Begin(true, true);
    EXPECT_EQ(press.Answer(), "");
    ToggleTopMost(press, true);
    EXPECT_EQ(press.Answer(), "normal");
    press.Flipped(true);
    // The first report used up the sound.
    press.Flipped(true);
    EXPECT_THAT(sound.Calls, ElementsAre("Beep"));
}

}  // namespace
}  // namespace kippwerk
