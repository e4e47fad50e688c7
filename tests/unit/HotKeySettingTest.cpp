/*
 * Pins which hotkey texts a setting accepts and the code each one gives, first through
 * ParseHotKeySetting and then through the name tables and the typing-key rule on their own. A text
 * is either read as a whole or refused with nullopt. The expected codes hold the key in the low
 * byte plus 0x2000 for Shift, 0x4000 for Ctrl, 0x8000 for Alt and 0x10000 for Win. Characters
 * found in no name table are resolved by an optional callback that asks the keyboard layout.
 */
#include <gtest/gtest.h>

#include "GermanKeyNames.h"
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
    // The text is added to the message because the generated test names carry only an index.
    EXPECT_EQ(ParseHotKeySetting(GetParam().Text), GetParam().Code)
        << '"' << GetParam().Text << '"';
}

// "Ctrl+Num +" is 0x4000 + 0x6B: a plus sign can belong to a key name as well as separate parts,
// so splitting at each one would break it. A text of digits alone is a code, not a key: "1" is
// refused as code 1, while "Ctrl+Alt+1" means the digit key 0x31. Codes given as numbers pass the
// same checks as names: 0xD054 is 0xC054 with spare bit 0x1000 set, and is refused instead of
// being trimmed to a valid code.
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
        SettingCase{"Ctrl+Alt+0", 0xC030}));

// A key that types or edits text is never taken from the user without Ctrl, Alt or Win;
// function, navigation and media keys may stand alone.
INSTANTIATE_TEST_SUITE_P(
    TypingKeys, ParseHotKeySettingTest,
    ::testing::Values(SettingCase{"A", std::nullopt},
                      SettingCase{"49", std::nullopt},  // the code of "1"
                      SettingCase{"Shift+A", std::nullopt}, SettingCase{"Space", std::nullopt},
                      SettingCase{"Enter", std::nullopt}, SettingCase{"Tab", std::nullopt},
                      SettingCase{"Backspace", std::nullopt}, SettingCase{"Esc", std::nullopt},
                      SettingCase{"Num 5", std::nullopt}, SettingCase{"Num +", std::nullopt},
                      SettingCase{";", std::nullopt}, SettingCase{"Shift+/", std::nullopt},
                      SettingCase{"0x2041", std::nullopt}, SettingCase{"Alt+A", 0x8041},
                      SettingCase{"Win+Space", 0x10020}, SettingCase{"Ctrl+Esc", 0x401B},
                      SettingCase{"Shift+Win+1", 0x12031}, SettingCase{"Page Up", 0x21},
                      SettingCase{"Shift+Home", 0x2024}, SettingCase{"Delete", 0x2E},
                      SettingCase{"Volume Mute", 0xAD}, SettingCase{"Num Lock", 0x90},
                      SettingCase{"Left", 0x25}, SettingCase{"0x7B", 0x7B}));

// English and German names may be mixed in one text: "Ctrl+Alt+Einfg" is 0x4000 + 0x8000 + 0x2D.
// Ignoring letter case has to cover Ü as well, which is two bytes in UTF-8. A hyphen may stand for
// the blank inside a name, but a doubled blank there is refused, although blanks around "+" are
// skipped.
INSTANTIATE_TEST_SUITE_P(
    GermanNames, ParseHotKeySettingTest,
    ::testing::Values(SettingCase{"Strg+Alt+Entf", 0xC02E}, SettingCase{"Ctrl+Alt+Einfg", 0xC02D},
                      SettingCase{"Strg+Pos1", 0x4024}, SettingCase{"Strg+Ende", 0x4023},
                      SettingCase{"Strg+Bild auf", 0x4021}, SettingCase{"Strg+Bild ab", 0x4022},
                      SettingCase{"Strg+Leertaste", 0x4020}, SettingCase{"Alt+Eingabe", 0x800D},
                      SettingCase{"Strg+Rück", 0x4008},
                      SettingCase{"STRG+ALT+RÜCK", 0xC008},  // as Windows writes its names
                      SettingCase{"strg + umschalt + bild-ab", 0x6022},
                      SettingCase{"Bild auf", 0x21},  // navigation stands alone
                      SettingCase{"Entf", 0x2E}, SettingCase{"Leertaste", std::nullopt},
                      SettingCase{"Umschalt+Eingabe", std::nullopt},
                      SettingCase{"Strg+Bild  auf", std::nullopt}));

// The letters of the active layout: a layout with Ä, Ö, Ü and ß where a US one has ' ; [ -.
struct CharacterCase {
    const char* Text;
    std::optional<std::uint32_t> Code;
};

class LayoutCharacterTest : public ::testing::TestWithParam<CharacterCase> {};

TEST_P(LayoutCharacterTest, AsksTheLayoutForTheKeyOfACharacter) {
    // Receives a decoded character, so the parser has to turn UTF-8 into code points before
    // asking. Both cases of a letter give the same key, as they sit on the same one.
    const KeyOfCharacter german = [](char32_t c) -> std::optional<std::uint32_t> {
        switch (c) {
            case U'\u00E4':  // ä
            case U'\u00C4':  // Ä
                return 0xDE;
            case U'\u00F6':
            case U'\u00D6':
                return 0xBA;
            case U'\u00FC':
            case U'\u00DC':
                return 0xDB;
            case U'\u00DF':  // ß
                return 0xBD;
            case U'<':
                // Shows that an answer from the layout counts even if the US names do not know the
                // key.
                return 0xE2;  // a key with no US name
            case U'#':
                // Added to Ctrl+Alt this would give 0xC1FF and set a spare bit, so the parser has
                // to check the range of what the callback returns.
                return 0x1FF;  // out of range: no key
            default:
                return std::nullopt;
        }
    };
    EXPECT_EQ(ParseHotKeySetting(GetParam().Text, german), GetParam().Code)
        << '"' << GetParam().Text << '"';
}

INSTANTIATE_TEST_SUITE_P(
    Characters, LayoutCharacterTest,
    ::testing::Values(CharacterCase{"Ctrl+Alt+\u00C4", 0xC0DE},  // Ä
                      CharacterCase{"Strg+Alt+\u00E4", 0xC0DE},  // ä
                      CharacterCase{"Ctrl+Alt+\u00D6", 0xC0BA},
                      CharacterCase{"Ctrl+Alt+\u00DC", 0xC0DB},
                      CharacterCase{"Ctrl+Alt+\u00DF", 0xC0BD},  // ß
                      CharacterCase{"Ctrl+Alt+<", 0xC0E2},
                      CharacterCase{"\u00C4", std::nullopt},  // a typing key alone
                      CharacterCase{"Shift+\u00DF", std::nullopt},
                      CharacterCase{"Ctrl+Alt+#", std::nullopt},
                      CharacterCase{"Ctrl+Alt+\u20AC", std::nullopt},  // € is on no key here
                      CharacterCase{"Ctrl+Alt+\u00C4\u00D6", std::nullopt},
                      CharacterCase{"Ctrl+Alt+\xC3", std::nullopt},  // cut UTF-8
                      CharacterCase{"Ctrl+Alt+\xC3\x84\x84", std::nullopt},
                      CharacterCase{"Ctrl+Alt+\xE0\x80\x80", std::nullopt},  // overlong
                      CharacterCase{"Ctrl+Alt+\x7F", std::nullopt}));

// A plain TEST may share this name, because the parameterized tests run under the prefixed suite
// name "Characters/LayoutCharacterTest".
TEST(LayoutCharacterTest, WithoutALayoutOnlyTheTablesCount) {
    EXPECT_EQ(ParseHotKeySetting("Ctrl+Alt+\u00C4"), std::nullopt);
    EXPECT_EQ(ParseHotKeySetting("Ctrl+Alt+Entf"), 0xC02Eu);
}

TEST(GermanKeyNamesTest, NamesShownAndRead) {
    // Each pair is checked in both directions. Ctrl, Shift and Alt have names in this table too,
    // although a setting refuses them as the key.
    const std::pair<std::uint32_t, const char*> cases[] = {
        {0x11, "Strg"},    {0x10, "Umschalt"},  {0x12, "Alt"},     {0x2E, "Entf"},
        {0x2D, "Einfg"},   {0x24, "Pos1"},      {0x23, "Ende"},    {0x21, "Bild auf"},
        {0x22, "Bild ab"}, {0x20, "Leertaste"}, {0x0D, "Eingabe"}, {0x08, "R\u00FCck"},
    };
    for (const auto& [vk, name] : cases) {
        EXPECT_EQ(GermanKeyName(vk), name);
        EXPECT_EQ(VirtualKeyFromGermanName(name), vk);
    }
    EXPECT_EQ(GermanKeyName('T'), "");  // letters keep their character
    // An empty result means there is no German name, leaving the choice of another to the caller.
    EXPECT_EQ(GermanKeyName(0x70), "");
    EXPECT_EQ(VirtualKeyFromGermanName("R\u00DCCK"), 0x08u);
    // A short form that is only read: 0x20 is shown as "Leertaste". The spelling "Rueck" is no
    // such alias.
    EXPECT_EQ(VirtualKeyFromGermanName("Leer"), 0x20u);
    EXPECT_EQ(VirtualKeyFromGermanName("Rueck"), std::nullopt);
}

TEST(TypingKeyTest, EveryKeyThatTypesOrEdits) {
    // Mostly the first and last keys of each range: digits 0x30-0x39, letters 0x41-0x5A, numeric
    // pad digits 0x60-0x69 and its operators 0x6A-0x6F. An off-by-one in a range check fails here.
    for (std::uint32_t vk : {0x08u, 0x09u, 0x0Du, 0x1Bu, 0x20u, 0x30u, 0x39u, 0x41u, 0x5Au, 0x60u,
                             0x69u, 0x6Au, 0x6Fu, 0xBAu, 0xC0u, 0xDBu, 0xDFu, 0xE2u})
        EXPECT_TRUE(IsTypingKey(vk)) << vk;
    // These may be hotkeys without Ctrl, Alt or Win. Delete, 0x2E, is among them, which is why the
    // setting "Delete" is accepted alone while "Backspace" is not.
    for (std::uint32_t vk : {0x13u, 0x14u, 0x21u, 0x28u, 0x2Du, 0x2Eu, 0x5Du, 0x70u, 0x87u, 0x90u,
                             0x91u, 0xA6u, 0xB7u})
        EXPECT_FALSE(IsTypingKey(vk)) << vk;
}

TEST(UsKeyNamesTest, NamesAndTheirKeys) {
    const std::pair<std::uint32_t, const char*> cases[] = {
        {0x54, "T"},       {0x31, "1"},        {0x70, "F1"},    {0x87, "F24"},
        {0x21, "Page Up"}, {0x90, "Num Lock"}, {0x60, "Num 0"}, {0x20, "Space"},
        {0x2E, "Delete"},  {0xBA, ";"},        {0x1B, "Esc"},
    };
    // Reading has to return the very key that was named, so no two of these keys may share a name.
    for (const auto& [vk, name] : cases) {
        EXPECT_EQ(UsKeyName(vk), name);
        EXPECT_EQ(VirtualKeyFromUsName(name), vk);
    }
    EXPECT_EQ(UsKeyName(0xFF), "");
    EXPECT_EQ(VirtualKeyFromUsName("browser back"), 0xA6u);  // media names too
    // Names are compared with their inner blanks as they are; only letter case is ignored.
    EXPECT_EQ(VirtualKeyFromUsName("page  up"), std::nullopt);
}

}  // namespace
}  // namespace kippwerk
