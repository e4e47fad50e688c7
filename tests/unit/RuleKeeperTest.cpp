/*
 * Drives TRuleKeeper with in-memory rules and fake windows that note requests as text such as "up
 * 1", and checks when a ruled window is raised, lowered or left alone. A test loads rules, adds
 * windows and then calls the keeper's event methods in the order a desktop would report them. The
 * results turn on state that outlives a single call: whether a window was taken down by someone,
 * and whether the keeper itself had raised it. The last test uses no keeper and checks the menu
 * items built from the same kind of rules.
 */
#include <functional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Fakes.h"
#include "RuleKeeper.h"
#include "RulesMenu.h"

namespace kippwerk {
namespace {

using kippwerk::testing::FakeRuledWindows;
using kippwerk::testing::MemoryRules;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class RuleKeeperTest : public ::testing::Test {
  protected:
    // The TIniFile and its store end with this call, so the rules have to keep what they need from
    // it.
    void LoadRules(std::vector<std::string> lines) {
        TIniFile ini(std::make_unique<MemoryRules>(std::move(lines)));
        rules.Load(ini);
    }
    FakeRuledWindows windows;
    TWindowRules rules;
    // Declared last because it is built from the two members above. Tests load rules only after
    // this construction, so they depend on the keeper seeing later changes to the same rules
    // object.
    TRuleKeeper keeper{windows, rules};
};

TEST_F(RuleKeeperTest, StartAppliesToMatchingWindowsOnly) {
    // The part after the bar is a title pattern. Window 2 fits both program and title, window 3
    // has the right program but the wrong title, and no rule names window 4's program.
    LoadRules({"Regel1=Rechner", "Regel2=firefox | *Besprechung*"});
    windows.Add(1, "Rechner");
    windows.Add(2, "firefox", "Team-Besprechung");
    windows.Add(3, "firefox", "Nachrichten");
    windows.Add(4, "xterm");
    windows.Add(5, "Rechner", "", true);  // already up: nothing asked
    keeper.ApplyAll();
    EXPECT_THAT(windows.Calls, ElementsAre("up 1", "up 2"));
}

TEST_F(RuleKeeperTest, OffAppliesNothingUntilSwitchedOn) {
    LoadRules({"Regel1=Rechner"});
    keeper.SetActive(false);
    windows.Add(1, "Rechner");
    keeper.ApplyAll();
    keeper.WindowAppeared(1);
    keeper.WindowActivated(1);
    EXPECT_THAT(windows.Calls, IsEmpty());
    // Switching on applies the rules by itself: no ApplyAll follows, yet "up 1" is expected.
    keeper.SetActive(true);
    EXPECT_THAT(windows.Calls, ElementsAre("up 1"));
}

TEST_F(RuleKeeperTest, TakenDownByTheUserStaysDownUntilClosed) {
    LoadRules({"Regel1=Rechner"});
    windows.Add(1, "Rechner");
    keeper.WindowAppeared(1);
    // The window's state changes before the keeper hears of it. Clearing Calls afterwards leaves
    // only what the keeper asks for once the window is down.
    windows.SetAbove(1, false);
    keeper.UserSet(1, false);
    windows.Calls.clear();
    keeper.WindowActivated(1);
    keeper.WindowActivated(1);
    keeper.ApplyAll();
    EXPECT_THAT(windows.Calls, IsEmpty());
    // A new window of the program still goes up; so does a handle used again.
    windows.Add(2, "Rechner");
    keeper.WindowAppeared(2);
    // Closing drops the take-down. Without this call the next WindowAppeared(1) would still meet a
    // window the user wanted down and ask for nothing.
    keeper.WindowClosed(1);
    keeper.WindowAppeared(1);
    EXPECT_THAT(windows.Calls, ElementsAre("up 2", "up 1"));
}

TEST_F(RuleKeeperTest, AWindowThatWentDownByItselfGoesBackUpWhenActivated) {
    LoadRules({"Regel1=Rechner"});
    windows.Add(1, "Rechner");
    keeper.WindowAppeared(1);
    // Written straight into the fake, with neither UserSet nor AboveChanged, so the keeper has no
    // take-down on record and the activation asks a second time.
    windows.Windows.at(1).Above = false;  // the program's own doing
    keeper.WindowActivated(1);
    EXPECT_THAT(windows.Calls, ElementsAre("up 1", "up 1"));
}

TEST_F(RuleKeeperTest, TheUsersFlipBackUpAndANewRuleUndoATakeDown) {
    LoadRules({"Regel1=Rechner"});
    windows.Add(1, "Rechner");
    windows.Add(2, "xterm");
    // UserSet only records the wish; it asks nothing of the windows, so the single "up 1" at the
    // end comes from RuleMade. Window 2 keeps its take-down because the new rule is not for its
    // program.
    keeper.UserSet(1, false);
    keeper.UserSet(1, true);
    EXPECT_FALSE(keeper.TakenDownByUser(1));
    keeper.UserSet(1, false);
    keeper.UserSet(2, false);
    keeper.RuleMade("Rechner");
    EXPECT_FALSE(keeper.TakenDownByUser(1));
    EXPECT_TRUE(keeper.TakenDownByUser(2));
    EXPECT_THAT(windows.Calls, ElementsAre("up 1"));
}

// A title that changes under a rule with a title pattern.
struct TitleCase {
    const char* Name;
    const char* StartTitle;
    // True for a window already on top before a rule could raise it; the keeper must not lower
    // such a window later.
    bool StartAbove;
    // After the window appeared the user took it down and put it up again.
    bool UserFlippedBack;
    // Applied only after the window appeared, so even the "WhileOff" rows start with the rules in
    // force.
    bool Active;
    const char* NewTitle;
    std::vector<std::string> Calls;  // what the title change did
};

class RuleKeeperTitleTest : public RuleKeeperTest,
                            public ::testing::WithParamInterface<TitleCase> {};

// A matching start title raises the window as it appears, and clearing Calls leaves only the
// effect of the title change. In "StopsMatching" the window goes up for "Team-Besprechung", and
// "Nachrichten" then gives "down 1".
TEST_P(RuleKeeperTitleTest, FollowsTheTitle) {
    const TitleCase& c = GetParam();
    LoadRules({"Regel1=firefox | *Besprechung*"});
    windows.Add(1, "firefox", c.StartTitle, c.StartAbove);
    keeper.WindowAppeared(1);
    // After the user's own flip back up the window no longer counts as raised by the rule, so
    // losing the matching title leaves it on top.
    if (c.UserFlippedBack) {
        keeper.UserSet(1, false);
        keeper.UserSet(1, true);
    }
    keeper.SetActive(c.Active);
    windows.Calls.clear();
    // TitleChanged is passed only the handle, so the new title has to be in place before the call.
    windows.Windows.at(1).Title = c.NewTitle;
    keeper.TitleChanged(1);
    EXPECT_EQ(windows.Calls, c.Calls);
}

// A title change works both ways, but lowering needs a window that the rule itself raised. The
// Name of a row becomes part of the test name, so it must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Titles, RuleKeeperTitleTest,
    ::testing::Values(
        TitleCase{"ComesToMatch", "Nachrichten", false, false, true, "Team-Besprechung", {"up 1"}},
        TitleCase{
            "StopsMatching", "Team-Besprechung", false, false, true, "Nachrichten", {"down 1"}},
        TitleCase{
            "StopsMatchingPutUpByUser", "Team-Besprechung", false, true, true, "Nachrichten", {}},
        TitleCase{
            "StopsMatchingOnTopBefore", "Team-Besprechung", true, false, true, "Nachrichten", {}},
        TitleCase{"StillMatches", "Team-Besprechung", false, false, true, "Besprechung 2", {}},
        TitleCase{"ComesToMatchWhileOff", "Nachrichten", false, false, false, "Besprechung", {}},
        TitleCase{"StopsMatchingWhileOff", "Besprechung", false, false, false, "Nachrichten", {}}),
    [](const ::testing::TestParamInfo<TitleCase>& info) { return std::string(info.param.Name); });

// Being lowered for its title is no take-down by the user; if it left a mark, the second
// "Besprechung" would not bring the window up again.
TEST_F(RuleKeeperTest, AWindowTakenDownByItsTitleComesBackWithIt) {
    LoadRules({"Regel1=firefox | *Besprechung*"});
    windows.Add(1, "firefox", "Besprechung");
    keeper.WindowAppeared(1);
    for (const char* title : {"Nachrichten", "Besprechung", "Nachrichten"}) {
        windows.Windows.at(1).Title = title;
        keeper.TitleChanged(1);
    }
    keeper.TitleChanged(2);  // not there: nothing
    EXPECT_THAT(windows.Calls, ElementsAre("up 1", "down 1", "up 1", "down 1"));
}

// A ruled window up on top whose above state anyone may drop or raise; after
// the steps it is activated, as a user would click it.
struct TakenDownCase {
    const char* Name;
    // Runs while the window is on top by its rule, before the activation that shows what the
    // keeper remembers.
    std::function<void(TRuleKeeper&, FakeRuledWindows&)> Steps;
    bool Above;
    // The TakenDown flag expected in the fake window, where a mark can also come from an earlier
    // run.
    bool Marked;
};

// Changes the state and then reports it. The report is what makes the drop count as somebody's
// wish; a bare write to Above counts as the program's own doing.
void DropFromOutside(TRuleKeeper& keeper, FakeRuledWindows& windows) {
    windows.Windows.at(1).Above = false;
    keeper.AboveChanged(1, false);
}

const TakenDownCase TakenDownCases[] = {
    {"dropped from outside stays down", [](auto& k, auto& w) { DropFromOutside(k, w); }, false,
     true},
    {"raised again from outside, then dropping by itself goes back up",
     [](auto& k, auto& w) {
         DropFromOutside(k, w);
         w.Windows.at(1).Above = true;
         // The reported raise clears the mark left by the drop, so the unreported drop that
         // follows does not hold the window down.
         k.AboveChanged(1, true);
         w.Windows.at(1).Above = false;  // unreported: the program's own doing
     },
     true, false},
    {"a new rule for its program raises it",
     [](auto& k, auto& w) {
         DropFromOutside(k, w);
         // Without this call the row would end like the first one, with the window down and
         // marked.
         k.RuleMade("Rechner");
     },
     true, false},
    {"closed and its handle used again goes up",
     [](auto& k, auto& w) {
         DropFromOutside(k, w);
         k.WindowClosed(1);
     },
     true, false},
    {"marked by an earlier run stays down",
     [](auto& k, auto& w) {
         w.Windows.at(1).Above = false;
         // Set without any keeper call, so ApplyAll can learn of the mark only from the window
         // itself.
         w.Windows.at(1).TakenDown = true;
         k.ApplyAll();
     },
     false, true},
    {"marked by an earlier run goes up when the user puts it up",
     [](auto& k, auto& w) {
         w.Windows.at(1).TakenDown = true;
         // Clears the mark although the window is already up; the drop on the next line is then
         // undone by the activation.
         k.UserSet(1, true);
         w.Windows.at(1).Above = false;
     },
     true, false},
    {"marked, then newly kept by rules read from the file, goes up",
     [](auto& k, auto& w) {
         w.Windows.at(1).Above = false;
         w.Windows.at(1).TakenDown = true;
         const TWindowRules none;  // the rules before the file was read
         // Takes the old rules for comparison. With an empty old set, window 1 was not kept before
         // and is now, which clears its mark.
         k.RulesChanged(none);
     },
     true, false},
};

class TakenDownTest : public RuleKeeperTest, public ::testing::WithParamInterface<TakenDownCase> {};

TEST_P(TakenDownTest, WhoeverTookItDown) {
    LoadRules({"Regel1=Rechner"});
    windows.Add(1, "Rechner");
    keeper.WindowAppeared(1);
    // Ends the row early if the rule did not raise the window, since the steps would then prove
    // nothing.
    ASSERT_TRUE(windows.Windows.at(1).Above);
    GetParam().Steps(keeper, windows);
    keeper.WindowActivated(1);
    EXPECT_EQ(windows.Windows.at(1).Above, GetParam().Above);
    EXPECT_EQ(windows.Windows.at(1).TakenDown, GetParam().Marked);
    // Positive control: a new window of the program goes up all the same.
    windows.Add(2, "Rechner");
    keeper.WindowAppeared(2);
    EXPECT_TRUE(windows.Windows.at(2).Above);
}

// The row names hold blanks and commas, which test names may not, so the index is used: the first
// row runs as "Case0".
INSTANTIATE_TEST_SUITE_P(Cases, TakenDownTest, ::testing::ValuesIn(TakenDownCases),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_F(RuleKeeperTest, AWindowNoRuleKeepsGetsNoMarkWhenDroppedFromOutside) {
    LoadRules({"Regel1=Rechner"});
    windows.Add(2, "xterm", "", true);
    windows.Windows.at(2).Above = false;
    // Reported just like a drop of a ruled window; the mark stays away only because no rule fits
    // "xterm".
    keeper.AboveChanged(2, false);
    EXPECT_FALSE(keeper.TakenDownByUser(2));
    EXPECT_FALSE(windows.Windows.at(2).TakenDown);
    // Positive control: the user's own flip marks it.
    keeper.UserSet(2, false);
    EXPECT_TRUE(windows.Windows.at(2).TakenDown);
}

TEST(RulesMenuTest, HeadForForegroundAndWindowsOnTop) {
    TWindowRules rules;
    TIniFile ini(std::make_unique<MemoryRules>(std::vector<std::string>{"Regel1=Rechner"}));
    rules.Load(ini);
    const RuledWindow calc{1, "Rechner", "Rechner", true};
    // The title of 60 characters is long enough to be shortened in the menu.
    const RuledWindow term{2, "xterm", std::string(60, 'x'), true};
    const auto head = RulesMenuItems(calc, {calc, term}, rules);
    ASSERT_EQ(head.size(), 3u);
    EXPECT_EQ(head[0].Caption, "\u201ERechner\u201C immer im Vordergrund");
    EXPECT_TRUE(head[0].Checkable);
    EXPECT_TRUE(head[0].Checked);
    EXPECT_EQ(head[1].Caption, "Immer im Vordergrund");
    ASSERT_EQ(head[1].SubItems.size(), 4u);
    // "Alle lösen" first, where a long list does not push it out of reach.
    EXPECT_EQ(head[1].SubItems[0].Id, MenuItemId::AllDown);
    EXPECT_EQ(head[1].SubItems[0].Caption, "Alle lösen");
    EXPECT_TRUE(head[1].SubItems[1].IsSeparator());
    EXPECT_EQ(head[1].SubItems[2].Caption, "Rechner \u2013 Rechner (per Regel)");
    // Checked means kept by a rule, not merely on top: both windows are on top, but only this one
    // has a rule.
    EXPECT_TRUE(head[1].SubItems[2].Checked);
    // Counts within the list of windows passed in, not within the submenu, where two items come
    // first. Submenu position 2 is therefore window 0.
    EXPECT_EQ(head[1].SubItems[2].Index, 0u);
    // The title is cut to 40 characters, 39 of its own and the ellipsis; the program name after it
    // stays whole.
    EXPECT_EQ(head[1].SubItems[3].Caption, std::string(39, 'x') + "\u2026 \u2013 xterm");
    EXPECT_EQ(head[1].SubItems[3].Index, 1u);
    EXPECT_FALSE(head[1].SubItems[3].Checked);
    EXPECT_TRUE(head[2].IsSeparator());

    // Without a foreground window its item is left out, so the head has two items instead of
    // three. The submenu then holds one disabled entry, with no "Alle lösen".
    const auto empty = RulesMenuItems(std::nullopt, {}, rules);
    ASSERT_EQ(empty.size(), 2u);
    EXPECT_EQ(empty[0].Id, MenuItemId::OnTop);
    ASSERT_EQ(empty[0].SubItems.size(), 1u);
    EXPECT_EQ(empty[0].SubItems[0].Caption, "(keine)");
    EXPECT_FALSE(empty[0].SubItems[0].Enabled);
}

}  // namespace
}  // namespace kippwerk
