#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "TooltipNotices.h"

namespace kippwerk {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

const Notice kTaken{NoticeCause::HotKeyTaken, "Strg+Alt+T ist bereits belegt"};
const Notice kOff{NoticeCause::Way, "GNOME-Erweiterung ist ausgeschaltet."};

struct DesktopCase {
    const char* Name;
    bool ShowsTooltips;
    bool HostPresent;
    bool Told;
};

class TooltipNoticesDesktopTest : public ::testing::TestWithParam<DesktopCase> {};

TEST_P(TooltipNoticesDesktopTest, ToldWhereTheTooltipIsUnseen) {
    const auto& c = GetParam();
    TTooltipNotices notices(c.ShowsTooltips);
    EXPECT_THAT(notices.HostPresent(c.HostPresent), IsEmpty());
    EXPECT_EQ(notices.TooltipSeen(), !c.Told);
    const auto told = notices.Show({kTaken});
    EXPECT_EQ(told, c.Told ? std::vector<std::string>{kTaken.Text} : std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Desktops, TooltipNoticesDesktopTest,
                         ::testing::Values(
                             // Plasma's tray, waybar, an X11 tray: the tooltip tells.
                             DesktopCase{"TrayWithTooltips", true, true, false},
                             // GNOME's AppIndicator extension shows no tooltips.
                             DesktopCase{"TrayWithoutTooltips", false, true, true},
                             // GNOME without AppIndicator, Plasma before its panel: no tray at all.
                             DesktopCase{"NoTray", true, false, true},
                             DesktopCase{"NoTrayWithoutTooltips", false, false, true}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(TooltipNoticesTest, EachCauseOnceUntilItWentAndCameBack) {
    TTooltipNotices notices(false);
    EXPECT_THAT(notices.Show({kTaken}), ElementsAre(kTaken.Text));
    // Retries that find the keys still taken, other lines that come and go.
    EXPECT_THAT(notices.Show({kTaken}), IsEmpty());
    EXPECT_THAT(notices.Show({kOff, kTaken}), ElementsAre(kOff.Text));
    EXPECT_THAT(notices.Show({kTaken}), IsEmpty());
    // The keys taken over, then lost again.
    EXPECT_THAT(notices.Show({}), IsEmpty());
    EXPECT_THAT(notices.Show({kTaken, kOff}), ElementsAre(kTaken.Text, kOff.Text));
}

TEST(TooltipNoticesTest, ACauseToldInAMessageIsNotToldAgain) {
    TTooltipNotices notices(false);
    notices.Told(NoticeCause::Way);
    EXPECT_THAT(notices.Show({kOff}), IsEmpty());
    EXPECT_THAT(notices.Show({}), IsEmpty());
    EXPECT_THAT(notices.Show({kOff}), ElementsAre(kOff.Text));
}

TEST(TooltipNoticesTest, TheTrayGoingTellsWhatOnlyItsTooltipShowed) {
    TTooltipNotices notices(true);
    EXPECT_THAT(notices.Show({kTaken}), IsEmpty());
    EXPECT_THAT(notices.HostPresent(false), ElementsAre(kTaken.Text));
    // Coming and going again tells nothing new.
    EXPECT_THAT(notices.HostPresent(true), IsEmpty());
    EXPECT_THAT(notices.HostPresent(false), IsEmpty());
    EXPECT_THAT(notices.Show({kTaken}), IsEmpty());
}

}  // namespace
}  // namespace kippwerk
