/*
 * Drives the window list with the reports a compositor's helper would make and checks its answers,
 * what it sends and what the rule keeper behind it remembers. The fixture ties the list's
 * callbacks to the keeper, so a report runs from the list to the keeper and comes back as a
 * request to put the window up. A change that falls within Appeared or Activated leaves as that
 * call's return value, "above" or empty; one made outside goes through the sender given to the
 * constructor. Windows are named by the helper's text id on the way in and by a handle from then
 * on.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "CompositorPress.h"
#include "CompositorWindows.h"
#include "Fakes.h"
#include "RuleKeeper.h"

namespace kippwerk {
namespace {

using kippwerk::testing::MemoryRules;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The helper's reports reach a keeper of the rule "Rechner", as in the program.
class CompositorWindowsTest : public ::testing::Test {
  protected:
    CompositorWindowsTest() {
        // MemoryRules returns these lines for whatever section is asked for, so the rules load
        // without a file. The keeper already exists here, because members are built before the
        // constructor's body runs.
        TIniFile ini(std::make_unique<MemoryRules>(std::vector<std::string>{"Regel1=Rechner"}));
        rules.Load(ini);
        windows.OnAppeared = [this](WindowHandle w) { keeper.WindowAppeared(w); };
        windows.OnActivated = [this](WindowHandle w) { keeper.WindowActivated(w); };
        windows.OnClosed = [this](WindowHandle w) { keeper.WindowClosed(w); };
    }
    std::vector<std::string> sent;
    // Read at each send, so a test can let the first change through and have a later one refused.
    bool sendWorks = true;
    CompositorWindows windows{[this](const std::string& id, bool above) {
        // Noted before the result is given, so a refused change stands in the list as well.
        sent.push_back(id + (above ? " up" : " down"));
        return sendWorks;
    }};
    TWindowRules rules;
    // Built from the two members above it, so it has to stay declared after them.
    TRuleKeeper keeper{windows, rules};
};

TEST_F(CompositorWindowsTest, ARuledWindowGoesUpInTheAnswerToItsReport) {
    EXPECT_EQ(windows.Appeared("a", "Rechner", "Rechner", false), "above");
    // The rule names another program, so the answer is empty, yet the window is still listed.
    EXPECT_EQ(windows.Appeared("b", "xterm", "Terminal", false), "");
    EXPECT_EQ(windows.Appeared("c", "Rechner", "Zweiter", true), "");  // already up
    EXPECT_THAT(sent, IsEmpty());
    ASSERT_EQ(windows.ApplicationWindows().size(), 3u);
    // The helper reported this window as not above; giving the answer "above" already counts as
    // done.
    EXPECT_TRUE(windows.ApplicationWindows()[0].Above);
    EXPECT_EQ(windows.ApplicationWindows()[1].Program, "xterm");
}

TEST_F(CompositorWindowsTest, ChangesOutsideAnAnswerAreSentAndRefusalsTold) {
    windows.Appeared("a", "Rechner", "Rechner", true);
    // Appeared returns an answer and no handle, so the tests fetch the handle from the list, which
    // keeps the order of the reports.
    const auto handle = windows.ApplicationWindows()[0].Window;
    EXPECT_TRUE(windows.SetAbove(handle, false));
    EXPECT_THAT(sent, ElementsAre("a down"));
    EXPECT_FALSE(windows.Describe(handle)->Above);
    sendWorks = false;
    EXPECT_FALSE(windows.SetAbove(handle, true));
    // The refused send must leave the recorded state as it was, or the list would differ from the
    // screen.
    EXPECT_FALSE(windows.Describe(handle)->Above);
    EXPECT_FALSE(windows.SetAbove(handle + 100, true));  // never reported
}

TEST_F(CompositorWindowsTest, AWindowThatWentDownByItselfGoesUpWhenActivated) {
    windows.Appeared("a", "Rechner", "Rechner", false);
    // The fixture leaves OnAboveChanged unset, so the keeper does not hear of this as a take-down
    // and the rule still holds at the next activation.
    windows.Changed("a", "Rechner – neu", false);
    EXPECT_EQ(windows.Activated("a"), "above");
    EXPECT_EQ(windows.Describe(windows.Active())->Title, "Rechner – neu");
}

// The helper reports the above state and the title through one call.
TEST_F(CompositorWindowsTest, OnlyANewTitleIsToldAsATitleChange) {
    std::vector<WindowHandle> retitled;
    windows.OnTitleChanged = [&retitled](WindowHandle w) { retitled.push_back(w); };
    windows.Appeared("a", "Rechner", "Nachrichten", false);
    const auto handle = windows.ApplicationWindows()[0].Window;
    // Same title, other state: this must not reach OnTitleChanged. The next call has a new title
    // and the same state, and gives the one expected entry.
    windows.Changed("a", "Nachrichten", true);
    windows.Changed("a", "Besprechung", true);
    windows.Changed("b", "Besprechung", false);  // never reported
    EXPECT_THAT(retitled, ElementsAre(handle));
    EXPECT_EQ(windows.Describe(handle)->Title, "Besprechung");
}

TEST_F(CompositorWindowsTest, ATakenDownWindowStaysDownUntilItCloses) {
    windows.Appeared("a", "Rechner", "Rechner", true);
    const auto handle = windows.ApplicationWindows()[0].Window;
    windows.Changed("a", "Rechner", false);
    // This is what marks the window as taken down; the report before it merely brings the list up
    // to date.
    keeper.UserSet(handle, false);
    EXPECT_EQ(windows.Activated("a"), "");
    windows.Closed("a");
    // Closing must clear the mark along with the window, or the later window with the same id
    // could inherit the refusal.
    EXPECT_FALSE(keeper.TakenDownByUser(handle));
    // Window "a" was the active one since the activation above, and closing it leaves 0, meaning
    // none.
    EXPECT_EQ(windows.Active(), 0u);
    // The same id again is a new window of the program.
    EXPECT_EQ(windows.Appeared("a", "Rechner", "Rechner", false), "above");
}

TEST_F(CompositorWindowsTest, TakenDownFromOutsideStaysDownButKippwerksOwnChangesDoNotCount) {
    // Set in this test alone: with it, the keeper also hears of changes that were not made through
    // Kippwerk.
    windows.OnAboveChanged = [this](WindowHandle w, bool above) { keeper.AboveChanged(w, above); };
    windows.Appeared("a", "Rechner", "Rechner", true);
    windows.Appeared("b", "Rechner", "Zweiter", true);
    const auto a = windows.ApplicationWindows()[0].Window;
    const auto b = windows.ApplicationWindows()[1].Window;
    windows.Changed("a", "Rechner", false);  // the compositor's own menu
    EXPECT_TRUE(keeper.TakenDownByUser(a));
    EXPECT_EQ(windows.Activated("a"), "");
    // Kippwerk's own change comes back as a report: no one else's doing.
    windows.SetAbove(b, false);
    // SetAbove has already put b down in the list, so this report agrees with what is known and
    // must not count as a user's act.
    windows.Changed("b", "Zweiter", false);
    EXPECT_FALSE(keeper.TakenDownByUser(b));
    EXPECT_EQ(windows.Activated("b"), "above");
    // Put up again from outside: the take-down is undone.
    windows.Changed("a", "Rechner", true);
    // Down and up once more: the mark has to follow the latest outside change, not the first.
    windows.Changed("a", "Rechner", false);
    windows.Changed("a", "Rechner", true);
    EXPECT_FALSE(keeper.TakenDownByUser(a));
}

TEST_F(CompositorWindowsTest, TheDesktopOrAnUnknownWindowLeavesNoActiveWindow) {
    windows.Appeared("a", "xterm", "Terminal", false);
    EXPECT_EQ(windows.Activated("a"), "");
    // A window without a rule gets an empty answer but is still the active one.
    EXPECT_NE(windows.Active(), 0u);
    for (const char* id : {"", "panel"}) {
        // Makes a known window active again in each round, so the 0 below must come from the id
        // under test and not from the round before.
        windows.Activated("a");
        EXPECT_EQ(windows.Activated(id), "") << id;
        EXPECT_EQ(windows.Active(), 0u) << id;
    }
}

TEST_F(CompositorWindowsTest, ReportsWithoutIdOrProgramAndForgottenHelpersLeaveNothing) {
    EXPECT_EQ(windows.Appeared("", "Rechner", "x", false), "");
    EXPECT_EQ(windows.Appeared("a", "", "x", false), "");
    // Reports on an id that never appeared must not create an entry.
    windows.Changed("nie", "x", true);
    windows.Closed("nie");
    EXPECT_THAT(windows.ApplicationWindows(), IsEmpty());
    windows.Appeared("a", "xterm", "Terminal", false);
    windows.Activated("a");
    // Drops the windows and the active one together; an active handle left behind would name a
    // window no longer in the list.
    windows.Forget();
    EXPECT_THAT(windows.ApplicationWindows(), IsEmpty());
    EXPECT_EQ(windows.Active(), 0u);
}

TEST(CompositorPressWindowTest, APressNamesTheKnownWindowSoTheRulesLearnTheUsersAct) {
    CompositorPress press([](BeepKind) {});
    // The 7 is the window's handle, which has to come back in the change so that the rules can
    // tell whose state the user altered.
    press.Begin(true, true, 7);
    const auto change = ToggleTopMost(press, false);
    ASSERT_TRUE(change);
    EXPECT_EQ(change->Window, 7u);
    EXPECT_FALSE(change->TopMost);
    // The answer goes with TopMost being false: the press took the window down.
    EXPECT_EQ(press.Answer(), "normal");
}

}  // namespace
}  // namespace kippwerk
