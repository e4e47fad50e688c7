#include <gtest/gtest.h>

#include <deque>

#include "KWinShortcutGrant.h"

namespace kippwerk {
namespace {

using Report = std::optional<std::vector<KeySequenceCodes>>;

// Ctrl+Alt+T as the service codes it.
constexpr int kCtrlAltT = 0x0C000054;

// An empty Grant means that the sequences allow no verdict yet, which is different from a refusal:
// the wait goes on asking in that case.
struct ReportCase {
    std::vector<KeySequenceCodes> Sequences;
    std::optional<KWinShortcutGrant> Grant;
};

class KWinShortcutGrantOfTest : public ::testing::TestWithParam<ReportCase> {};

TEST_P(KWinShortcutGrantOfTest, ReadsTheKeysTheActionGot) {
    EXPECT_EQ(KWinShortcutGrantOf(GetParam().Sequences), GetParam().Grant);
}

INSTANTIATE_TEST_SUITE_P(Reports, KWinShortcutGrantOfTest,
                         ::testing::Values(
                             // Not known yet.
                             ReportCase{{}, std::nullopt},
                             ReportCase{{{kCtrlAltT, 0, 0, 0}}, KWinShortcutGrant::Granted},
                             // Known, with an empty sequence: another program holds the keys.
                             ReportCase{{{0, 0, 0, 0}}, KWinShortcutGrant::Taken},
                             ReportCase{{{}}, KWinShortcutGrant::Taken},
                             // Keys the user gave it besides count as well.
                             ReportCase{{{0, 0, 0, 0}, {kCtrlAltT, 0, 0, 0}},
                                        KWinShortcutGrant::Granted}));

struct Service {
    // The holder's answer defaults to true, so a test that passes reports alone gets a grant as
    // soon as a report lists a key.
    explicit Service(std::deque<Report> reports, KeyHolderReport holds = true)
        : Reports(std::move(reports)), Holds(holds) {}

    // Handed out from the front, one for each question. At least one is needed, because front() on
    // an empty deque is undefined.
    std::deque<Report> Reports;
    // What the service answers when asked whether the action holds a key.
    KeyHolderReport Holds;
    int Asked = 0;
    int Waited = 0;
    std::vector<int> KeysAskedAbout;

    // The service and the timer answer at once here; in the program they
    // answer from the event loop, through the same continuations.
    KWinShortcutGrant Await(int attempts) {
        std::optional<KWinShortcutGrant> grant;
        AwaitKWinShortcutGrant(
            [this](std::function<void(KeySequencesReport)> answer) {
                ++Asked;
                // Copied before the pop, which destroys the front element.
                Report next = Reports.front();
                // The last report stays and answers every later question, so one empty list is
                // enough to play an action that never shows up.
                if (Reports.size() > 1) Reports.pop_front();
                answer(next);
            },
            [this](int key, std::function<void(KeyHolderReport)> answer) {
                KeysAskedAbout.push_back(key);
                answer(Holds);
            },
            [this](std::function<void()> goOn) {
                ++Waited;
                goOn();
            },
            attempts,
            [&grant](KWinShortcutGrant result) {
                EXPECT_FALSE(grant) << "the grant was handed on twice";
                grant = result;
            });
        EXPECT_TRUE(grant) << "the grant was never handed on";
        // EXPECT_TRUE does not end the function, so an empty grant has to be turned into some
        // value here instead of being dereferenced.
        return grant.value_or(KWinShortcutGrant::Unanswered);
    }
};

TEST(AwaitKWinShortcutGrantTest, AsksAgainUntilTheServiceKnowsTheAction) {
    // Two empty lists, then a known action with an empty sequence: three questions with a wait
    // between each two, far below the ten attempts allowed.
    Service service{{std::vector<KeySequenceCodes>{}, std::vector<KeySequenceCodes>{},
                     std::vector<KeySequenceCodes>{{0, 0, 0, 0}}}};
    EXPECT_EQ(service.Await(10), KWinShortcutGrant::Taken);
    EXPECT_EQ(service.Asked, 3);
    EXPECT_EQ(service.Waited, 2);
}

struct HolderCase {
    KeyHolderReport Holds;
    KWinShortcutGrant Grant;
};

class KeysTheActionListsTest : public ::testing::TestWithParam<HolderCase> {};

// KWin 6.7's service lists the keys an action asked for even while another
// program holds them; only the keys' holder tells.
TEST_P(KeysTheActionListsTest, AreGrantedOnlyWhenTheServiceNamesItTheirHolder) {
    // The zero codes and the empty first sequence must not be asked about, so the recorded list
    // holds exactly one key.
    Service service{{std::vector<KeySequenceCodes>{{0, 0, 0, 0}, {kCtrlAltT, 0, 0, 0}}},
                    GetParam().Holds};
    EXPECT_EQ(service.Await(5), GetParam().Grant);
    EXPECT_EQ(service.KeysAskedAbout, std::vector<int>{kCtrlAltT});
}

INSTANTIATE_TEST_SUITE_P(Holders, KeysTheActionListsTest,
                         ::testing::Values(HolderCase{true, KWinShortcutGrant::Granted},
                                           HolderCase{false, KWinShortcutGrant::Taken},
                                           HolderCase{std::nullopt,
                                                      KWinShortcutGrant::Unanswered}));

TEST(AwaitKWinShortcutGrantTest, AnActionWithoutKeysIsNotAskedAbout) {
    Service service{{std::vector<KeySequenceCodes>{{0, 0, 0, 0}}}};
    EXPECT_EQ(service.Await(5), KWinShortcutGrant::Taken);
    EXPECT_TRUE(service.KeysAskedAbout.empty());
}

TEST(AwaitKWinShortcutGrantTest, AnActionThatNeverShowsUpIsUnregistered) {
    Service service{{std::vector<KeySequenceCodes>{}}};
    EXPECT_EQ(service.Await(5), KWinShortcutGrant::Unregistered);
    EXPECT_EQ(service.Asked, 5);
    // One wait less than questions: after the fifth attempt the result is handed on without
    // waiting again.
    EXPECT_EQ(service.Waited, 4);
}

TEST(AwaitKWinShortcutGrantTest, NoAnswerEndsTheWaitAtOnce) {
    // An empty optional is a question left unanswered, unlike the empty list above, which is an
    // answer and leads to another attempt.
    Service service{{std::nullopt}};
    EXPECT_EQ(service.Await(5), KWinShortcutGrant::Unanswered);
    EXPECT_EQ(service.Asked, 1);
    EXPECT_EQ(service.Waited, 0);
}

}  // namespace
}  // namespace kippwerk
