#include <gtest/gtest.h>

#include "HotKeySetting.h"
#include "UsKeyNames.h"

namespace kippwerk {
namespace {

struct SettingCase {
    const char* Text;
    std::optional<std::uint32_t> Code;
};

class ParseHotKeySettingTest : public ::testing::TestWithParam<SettingCase> {};

TEST_P(ParseHotKeySettingTest, ReadsTheCombination) {
    EXPECT_EQ(ParseHotKeySetting(GetParam().Text), GetParam().Code)
        << '"' << GetParam().Text << '"';
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ParseHotKeySettingTest,
    ::testing::Values(
        SettingCase{"Ctrl+Alt+T", 0xC054}, SettingCase{"Ctrl+Shift+A", 0x6041},
        SettingCase{"Shift+Win+F1", 0x12070}, SettingCase{"Ctrl+Volume Mute", 0x40AD},
        SettingCase{"Ctrl+Alt+Y", 0xC059}, SettingCase{"ctrl+ALT+t", 0xC054},  // letter case
        SettingCase{"  Ctrl +  Alt  + T ", 0xC054},                            // blanks around "+"
        SettingCase{"Strg+Alt+T", 0xC054}, SettingCase{"Umschalt+Super+F1", 0x12070},
        SettingCase{"Alt+Ctrl+T", 0xC054},  // any order
        SettingCase{"Ctrl+Alt+Page Up", 0xC021}, SettingCase{"Ctrl+Num +", 0x406B},
        SettingCase{"F12", 0x7B}, SettingCase{"Ctrl+Alt+1", 0xC031}, SettingCase{"49236", 0xC054},
        SettingCase{"0xC054", 0xC054}, SettingCase{"$12070", 0x12070},
        // invalid: the default stays
        SettingCase{"", std::nullopt}, SettingCase{"Ctrl+Alt+", std::nullopt},
        SettingCase{"Ctrl+Alt", std::nullopt},  // a modifier is no key
        SettingCase{"Ctrl+Alt+Shift", std::nullopt}, SettingCase{"Ctrl+Alt+Foo", std::nullopt},
        SettingCase{"Hyper+T", std::nullopt}, SettingCase{"Ctrl Alt T", std::nullopt},
        SettingCase{"+T", std::nullopt}, SettingCase{"0", std::nullopt},
        SettingCase{"-1", std::nullopt}, SettingCase{"0xD054", std::nullopt},  // a spare bit
        SettingCase{"0xC000", std::nullopt},                                   // no key
        SettingCase{"0x4011", std::nullopt},  // the Ctrl key itself
        SettingCase{"1", std::nullopt},       // a mouse button, not a key
        SettingCase{"0xC001", std::nullopt}, SettingCase{"x00040", std::nullopt},  // no name
        SettingCase{"Ctrl+Alt+0", 0xC030}, SettingCase{"49", 0x31}));  // a bare number is a code

TEST(UsKeyNamesTest, NamesAndTheirKeys) {
    const std::pair<std::uint32_t, const char*> cases[] = {
        {0x54, "T"},       {0x31, "1"},        {0x70, "F1"},    {0x87, "F24"},
        {0x21, "Page Up"}, {0x90, "Num Lock"}, {0x60, "Num 0"}, {0x20, "Space"},
        {0x2E, "Delete"},  {0xBA, ";"},        {0x1B, "Esc"},
    };
    for (const auto& [vk, name] : cases) {
        EXPECT_EQ(UsKeyName(vk), name);
        EXPECT_EQ(VirtualKeyFromUsName(name), vk);
    }
    EXPECT_EQ(UsKeyName(0xFF), "");
    EXPECT_EQ(VirtualKeyFromUsName("browser back"), 0xA6u);  // media names too
    EXPECT_EQ(VirtualKeyFromUsName("page  up"), std::nullopt);
}

}  // namespace
}  // namespace kippwerk
