#include "SettingsPlace.h"

#include <gtest/gtest.h>

#include "RegistryView.h"

namespace kippwerk {
namespace {

struct PlaceRow {
    bool FileBeside, FolderWritable, AppDataKnown;
    SettingsPlace Wanted;
};

class SettingsPlaceTest : public ::testing::TestWithParam<PlaceRow> {};

TEST_P(SettingsPlaceTest, BesideTheExecutableFirst) {
    const auto& row = GetParam();
    EXPECT_EQ(ChooseSettingsPlace(row.FileBeside, row.FolderWritable, row.AppDataKnown),
              row.Wanted);
}

INSTANTIATE_TEST_SUITE_P(Places, SettingsPlaceTest,
                         ::testing::Values(
                             // Portable use: a file beside the executable wins, writable or not.
                             PlaceRow{true, true, true, SettingsPlace::BesideExecutable},
                             PlaceRow{true, false, true, SettingsPlace::BesideExecutable},
                             // No file yet, and a folder where it can be made.
                             PlaceRow{false, true, true, SettingsPlace::BesideExecutable},
                             // A standard user's Program Files.
                             PlaceRow{false, false, true, SettingsPlace::UserAppData},
                             // No known place of its own: the folder is all there is.
                             PlaceRow{false, false, false, SettingsPlace::BesideExecutable}));

struct ViewRow {
    bool Program64Bit, UnderWow64;
    RegistryView Wanted;
};

class OtherBuildsViewTest : public ::testing::TestWithParam<ViewRow> {};

TEST_P(OtherBuildsViewTest, TheViewTheOtherBuildWrites) {
    const auto& row = GetParam();
    EXPECT_EQ(OtherBuildsView(row.Program64Bit, row.UnderWow64), row.Wanted);
}

INSTANTIATE_TEST_SUITE_P(Views, OtherBuildsViewTest,
                         ::testing::Values(ViewRow{true, false, RegistryView::Bits32},
                                           ViewRow{false, true, RegistryView::Bits64},
                                           ViewRow{false, false, RegistryView::None}));

}  // namespace
}  // namespace kippwerk
