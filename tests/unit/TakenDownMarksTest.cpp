/*
 * Checks that the mark of a taken-down window lasts from one run to the next, first with
 * TakenDownMarks alone and then through CompositorWindows and TRuleKeeper together. A run is
 * played by building the objects, using them and letting them go out of scope. The next run starts
 * with new objects on the same folder, so the folder is all that links them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "CompositorWindows.h"
#include "Fakes.h"
#include "RuleKeeper.h"
#include "TakenDownMarks.h"

namespace kippwerk {
namespace {

using kippwerk::testing::MemoryRules;

class TakenDownMarksTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The test's name is part of the path, which keeps the tests of this class out of each
        // other's folders. Removing the folder first clears what a run that broke off may have
        // left.
        folder = std::filesystem::temp_directory_path() /
                 ("kippwerk-marks-" +
                  std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    std::filesystem::path folder;
};

TEST_F(TakenDownMarksTest, MarksOutliveTheirKeeperAndGoWhenCleared) {
    const auto file = folder / "marks";
    {
        TakenDownMarks marks(file);
        EXPECT_FALSE(marks.Has("{a}"));
        EXPECT_TRUE(marks.Set("{a}", true));
        EXPECT_TRUE(marks.Set("17", true));
        EXPECT_TRUE(marks.Set("17", false));
    }
    // Built after the first object is gone, so its answers can come only from the file.
    TakenDownMarks again(file);
    EXPECT_TRUE(again.Has("{a}"));
    EXPECT_FALSE(again.Has("17"));
}

TEST_F(TakenDownMarksTest, AFileThatCannotBeWrittenKeepsTheMarkForThisRun) {
    TakenDownMarks marks(folder / "kein Ordner" / "marks");
    // Set tells whether the mark reached the file, not whether it is held; the parent folder is
    // missing here, so the two differ.
    EXPECT_FALSE(marks.Set("{a}", true));
    EXPECT_TRUE(marks.Has("{a}"));
    // Positive control: the same mark in a folder that is there is written.
    TakenDownMarks written(folder / "marks");
    EXPECT_TRUE(written.Set("{a}", true));
    EXPECT_TRUE(std::filesystem::exists(folder / "marks"));
}

// A compositor's window taken down from outside stays down when Kippwerk
// starts anew and the helper reports it again; a new one goes up.
TEST_F(TakenDownMarksTest, ACompositorsWindowTakenDownStaysDownAfterARestart) {
    TWindowRules rules;
    TIniFile ini(std::make_unique<MemoryRules>(std::vector<std::string>{"Regel1=Rechner"}));
    rules.Load(ini);
    const auto send = [](const std::string&, bool) { return true; };
    // The keeper is declared after the windows it refers to and so is destroyed before them. The
    // handlers must be in place before the steps, because the replies checked there depend on the
    // keeper.
    const auto run = [&](auto&& steps) {
        CompositorWindows windows(send, folder);
        TRuleKeeper keeper(windows, rules);
        windows.OnAppeared = [&](WindowHandle w) { keeper.WindowAppeared(w); };
        windows.OnActivated = [&](WindowHandle w) { keeper.WindowActivated(w); };
        windows.OnAboveChanged = [&](WindowHandle w, bool above) { keeper.AboveChanged(w, above); };
        steps(windows);
    };
    run([](CompositorWindows& windows) {
        EXPECT_EQ(windows.Appeared("a", "Rechner", "eins", false), "above");
        // Reports the window as no longer on top right after it was raised, which counts as a drop
        // from outside and marks it.
        windows.Changed("a", "eins", false);
        EXPECT_EQ(windows.Activated("a"), "");
    });
    run([](CompositorWindows& windows) {
        EXPECT_EQ(windows.Appeared("a", "Rechner", "eins", false), "");
        EXPECT_EQ(windows.Activated("a"), "");
        EXPECT_EQ(windows.Appeared("b", "Rechner", "zwei", false), "above");
        // Removes the mark from the folder too, which is why the third run raises "a" again.
        windows.Closed("a");
    });
    run([](CompositorWindows& windows) {
        // Closed, its mark went with it.
        EXPECT_EQ(windows.Appeared("a", "Rechner", "eins", false), "above");
    });
}

}  // namespace
}  // namespace kippwerk
