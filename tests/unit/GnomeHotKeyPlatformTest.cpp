/*
 * Checks how a GnomeHotKeyPlatform turns hotkey registrations into Grab and Ungrab calls to a
 * desktop extension, and what it makes of answers that come late, refuse or concern a grab already
 * given up. QueuedGrabs records the calls and parks the answer callbacks, so a test decides when a
 * reply arrives relative to further registrations or a stop of the extension. Answers leave each
 * queue oldest first, so they have to be given in the order the calls were made. The fixture
 * collects reported losses in Lost as "id: reason" strings.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>

#include "GnomeHotKeyPlatform.h"

namespace kippwerk {
namespace {

using ::testing::ElementsAre;

// The extension's calls as sent, each answered later by the test, as the bus would.
class QueuedGrabs : public IGnomeGrabs {
  public:
    // Returns before the answer has run, so the platform has to keep its own record of what is
    // still open.
    void Grab(const std::string& name, const std::string& accelerator,
              std::function<void(bool, const std::string&)> answered) override {
        Calls.push_back("Grab " + name + " " + accelerator);
        GrabAnswers.push_back(std::move(answered));
    }
    void Ungrab(const std::string& name, std::function<void()> answered) override {
        Calls.push_back("Ungrab " + name);
        UngrabAnswers.push_back(std::move(answered));
    }
    // Needs an open grab, since front() on an empty deque is undefined. The callback is taken off
    // the queue before it runs, so one that issues another Grab only appends behind it.
    void AnswerGrab(bool granted, const std::string& error = {}) {
        auto answer = std::move(GrabAnswers.front());
        GrabAnswers.pop_front();
        answer(granted, error);
    }
    void AnswerUngrab() {
        auto answer = std::move(UngrabAnswers.front());
        UngrabAnswers.pop_front();
        answer();
    }

    std::vector<std::string> Calls;
    std::deque<std::function<void(bool, const std::string&)>> GrabAnswers;
    std::deque<std::function<void()>> UngrabAnswers;
};

// Registration flags, not code bits: Alt is 1 and Ctrl is 2, so 3 is both; Shift adds 4 and Win 8.
constexpr std::uint16_t kCtrlAlt = 3;

class GnomeHotKeyPlatformTest : public ::testing::Test {
  protected:
    GnomeHotKeyPlatformTest() {
        platform.OnGrabLost = [this](std::uint16_t id, const std::string& why) {
            Lost.push_back(std::to_string(id) + ": " + why);
        };
    }

    // Declared before the platform, which is constructed with it and is destroyed first.
    QueuedGrabs grabs;
    GnomeHotKeyPlatform platform{grabs};
    std::vector<std::string> Lost;
};

TEST_F(GnomeHotKeyPlatformTest, GrabsWaitUntilTheExtensionRuns) {
    // The grab is named after the hotkey code, not the id: Ctrl 0x4000 + Alt 0x8000 + 'T' 0x54 is
    // 0xC054, decimal 49236. With Shift 0x2000 and F1 0x70 it is 0xE070, decimal 57456.
    EXPECT_TRUE(platform.RegisterHotKey(7, kCtrlAlt, 'T'));
    EXPECT_TRUE(grabs.Calls.empty());
    platform.ExtensionRuns();
    platform.ExtensionRuns();  // asked once
    // Once the extension runs, a registration is passed on at once instead of waiting.
    EXPECT_TRUE(platform.RegisterHotKey(8, kCtrlAlt | 4, 0x70));
    EXPECT_THAT(grabs.Calls, ElementsAre("Grab kippwerk-49236 <Control><Alt>t",
                                         "Grab kippwerk-57456 <Shift><Control><Alt>F1"));
    std::vector<std::uint16_t> granted;
    // Set after both grabs went out, so the handler has to be looked up when the answer comes, not
    // when the grab is sent.
    platform.OnGranted = [&granted](std::uint16_t id) { granted.push_back(id); };
    grabs.AnswerGrab(true);
    grabs.AnswerGrab(true);
    EXPECT_TRUE(Lost.empty());
    EXPECT_THAT(granted, ElementsAre(7, 8));
}

TEST_F(GnomeHotKeyPlatformTest, WhereTheExtensionCannotRunNothingIsAskedAndNothingLost) {
    platform.RegisterHotKey(7, kCtrlAlt, 'T');
    platform.ExtensionCannotRun();
    EXPECT_TRUE(platform.UnregisterHotKey(7));
    EXPECT_TRUE(grabs.Calls.empty());  // a grab never asked for is not given back either
    EXPECT_EQ(platform.PendingUngrabs(), 0);
    EXPECT_TRUE(Lost.empty());
}

TEST_F(GnomeHotKeyPlatformTest, AStoppedExtensionIsAskedAgainOnceItRunsAgain) {
    platform.ExtensionRuns();
    platform.RegisterHotKey(7, kCtrlAlt, 'T');
    // Stopping makes the held registration wait again; the second stop below must not cause an
    // extra grab, hence exactly two calls.
    platform.ExtensionStopped();
    grabs.AnswerGrab(false);  // the stopped extension's late answer counts for nothing
    platform.ExtensionStopped();
    platform.ExtensionRuns();
    EXPECT_THAT(grabs.Calls, ElementsAre("Grab kippwerk-49236 <Control><Alt>t",
                                         "Grab kippwerk-49236 <Control><Alt>t"));
    EXPECT_TRUE(Lost.empty());
    grabs.AnswerGrab(false);  // positive control: the new answer counts
    EXPECT_EQ(Lost.size(), 1u);
}

TEST_F(GnomeHotKeyPlatformTest, RefusalOrNoAnswerIsALoss) {
    platform.ExtensionRuns();
    platform.RegisterHotKey(7, kCtrlAlt, 'T');
    platform.RegisterHotKey(8, kCtrlAlt, 'Y');
    // The answers belong to ids 7 and 8 in that order. An empty error text is reported as a
    // combination already in use, a non-empty one is quoted as the reason.
    grabs.AnswerGrab(false);
    grabs.AnswerGrab(false, "keine Antwort");
    EXPECT_THAT(Lost, ElementsAre("7: <Control><Alt>t ist in GNOME schon belegt",
                                  "8: GNOME Shell nahm <Control><Alt>y nicht an: keine Antwort"));
}

TEST_F(GnomeHotKeyPlatformTest, LateRefusalOfAGrabLetGoOrAskedAgainCountsForNothing) {
    // Both grabs of id 7 carry the same name, so neither id nor name tells a stale answer from a
    // current one; the platform has to tell the attempts apart.
    platform.ExtensionRuns();
    platform.RegisterHotKey(7, kCtrlAlt, 'T');
    platform.UnregisterHotKey(7);
    platform.RegisterHotKey(7, kCtrlAlt, 'T');
    grabs.AnswerGrab(false);  // about the first grab, which was let go
    EXPECT_TRUE(Lost.empty());
    grabs.AnswerGrab(false);  // positive control: the grab held now
    EXPECT_THAT(Lost, ElementsAre("7: <Control><Alt>t ist in GNOME schon belegt"));
}

TEST_F(GnomeHotKeyPlatformTest, UngrabsAreCountedUntilAnswered) {
    int answered = 0;
    platform.OnUngrabsAnswered = [&answered] { ++answered; };
    platform.ExtensionRuns();
    platform.RegisterHotKey(7, kCtrlAlt, 'T');
    platform.RegisterHotKey(8, kCtrlAlt, 'Y');
    EXPECT_TRUE(platform.UnregisterHotKey(7));
    EXPECT_TRUE(platform.UnregisterHotKey(8));
    // Id 8 is already gone, so this fails and adds neither a call nor a pending ungrab.
    EXPECT_FALSE(platform.UnregisterHotKey(8));
    EXPECT_EQ(platform.PendingUngrabs(), 2);
    grabs.AnswerUngrab();
    // The callback fires when the count drops to 0, not for each answer.
    EXPECT_EQ(answered, 0);
    grabs.AnswerUngrab();
    EXPECT_EQ(answered, 1);
    EXPECT_EQ(platform.PendingUngrabs(), 0);
    EXPECT_THAT(grabs.Calls, ElementsAre("Grab kippwerk-49236 <Control><Alt>t",
                                         "Grab kippwerk-49241 <Control><Alt>y",
                                         "Ungrab kippwerk-49236", "Ungrab kippwerk-49241"));
}

TEST_F(GnomeHotKeyPlatformTest, PressByNameReachesTheManager) {
    THotKeyManager manager(platform);
    Connect(platform, manager);
    std::vector<std::uint32_t> pressed;
    manager.OnHotKeyPressed = [&](std::uint32_t code, std::uint16_t) { pressed.push_back(code); };
    // The extension was never reported as running here, so a press is matched against the
    // registrations by name and does not depend on a granted grab.
    manager.RegisterHotKeyCode(0xC054);
    EXPECT_FALSE(platform.Pressed("kippwerk-1"));
    EXPECT_FALSE(platform.Pressed(""));
    EXPECT_TRUE(platform.Pressed("kippwerk-49236"));
    EXPECT_THAT(pressed, ElementsAre(0xC054u));
}

TEST_F(GnomeHotKeyPlatformTest, KeyWithoutANameOrATakenIdIsRefusedAtOnce) {
    platform.ExtensionRuns();
    // 0x11 is the Ctrl key itself. This refusal must leave id 7 free, as the next line takes it;
    // the third call then fails on the id although its key differs. Only the accepted one reaches
    // the extension.
    EXPECT_FALSE(platform.RegisterHotKey(7, kCtrlAlt, 0x11));
    EXPECT_TRUE(platform.RegisterHotKey(7, kCtrlAlt, 'T'));
    EXPECT_FALSE(platform.RegisterHotKey(7, kCtrlAlt, 'Y'));
    EXPECT_EQ(grabs.Calls.size(), 1u);
}

}  // namespace
}  // namespace kippwerk
