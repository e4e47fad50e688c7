/*
 * Checks how THotKeyText writes a hotkey code as text, either with the active layout's key names
 * or in English. Startup reads the local modifier names and then finds or loads an English layout;
 * FormatHotKeyCode may switch to that layout for one lookup; Finish unloads it if Startup had
 * loaded it. FakeLayouts stands in for the system, logging calls in Calls and looked-up values in
 * Values, so the tests can check the order of the switches as well as the text.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

#include "HotKeyText.h"

namespace kippwerk {
namespace {

using ::testing::ElementsAre;

// The low word of a handle is the language: 0x0407 is German, 0x0409 US English.
constexpr LayoutHandle kGerman = 0x04070407;
constexpr LayoutHandle kEnglish = 0x04090409;

// Two layouts: key names depend on the active one, as the real functions do.
class FakeLayouts : public IKeyboardLayouts {
  public:
    // Not logged, unlike ScanCodeIn, so a "MapEx" entry shows that a layout was named explicitly.
    std::uint32_t ScanCode(std::uint32_t vk) override { return Scan(vk); }
    std::uint32_t ScanCodeIn(std::uint32_t vk, LayoutHandle layout) override {
        Calls.push_back("MapEx " + std::to_string(layout));
        return Scan(vk);
    }
    // Answers in whichever layout is active at this moment, so an English name comes out only if
    // the caller has activated English first. An unknown value gives an empty string.
    std::string KeyNameText(std::uint32_t value) override {
        Values.push_back(value);
        Calls.push_back("Name in " + std::to_string(Active));
        auto& names = Active == kEnglish ? English : German;
        auto it = names.find(value);
        return it == names.end() ? std::string() : it->second;
    }
    LayoutHandle ActiveLayout() override { return Active; }
    void ActivateLayout(LayoutHandle layout) override {
        Calls.push_back("Activate " + std::to_string(layout));
        Active = layout;
    }
    // Leaves Active and Loaded as they are; a caller has to activate the returned layout itself.
    LayoutHandle LoadLayout(const std::string& id, std::uint32_t flags) override {
        Calls.push_back("Load " + id + " " + std::to_string(flags));
        return kEnglish;
    }
    void UnloadLayout(LayoutHandle layout) override {
        Calls.push_back("Unload " + std::to_string(layout));
    }
    std::vector<LayoutHandle> LoadedLayouts(int maxCount) override {
        Calls.push_back("List " + std::to_string(maxCount));
        return Loaded;
    }

    // Returns 0 for a key without a scan code.
    std::uint32_t Scan(std::uint32_t vk) {
        auto it = Scans.find(vk);
        return it == Scans.end() ? 0 : it->second;
    }

    LayoutHandle Active = kGerman;
    std::vector<LayoutHandle> Loaded{kGerman};
    std::map<std::uint32_t, std::uint32_t> Scans{{0x54, 0x14}, {0x41, 0x1E}, {0x70, 0x3B},
                                                 {16, 0x2A},   {17, 0x1D},   {18, 0x38},
                                                 {0x21, 0x49}, {0x2E, 0x53}, {0x0C, 0}};
    // The keys of this map are scan codes shifted left by 16, plus 0x1000000 for extended keys.
    // Page Up has scan code 0x49, so its value is 0x490000 + 0x1000000 = 0x1490000.
    std::map<std::uint32_t, std::string> English{
        {0x140000, "T"},    {0x1E0000, "A"},   {0x3B0000, "F1"},       {0x2A0000, "Shift"},
        {0x1D0000, "Ctrl"}, {0x380000, "Alt"}, {0x1490000, "Page Up"}, {0x1530000, "Delete"}};
    // Has no A, F1 or Delete, so looking these up while German is active finds no name.
    std::map<std::uint32_t, std::string> German{{0x140000, "T"},
                                                {0x2A0000, "Umschalt"},
                                                {0x1D0000, "Strg"},
                                                {0x380000, "Alt"},
                                                {0x1490000, "Bild-Auf"}};
    std::vector<std::string> Calls;
    std::vector<std::uint32_t> Values;
};

class HotKeyTextTest : public ::testing::Test {
  protected:
    FakeLayouts layouts;
    THotKeyText text{layouts};
};

TEST_F(HotKeyTextTest, EnglishTextsPutTheModifiersInTheirOrder) {
    text.Startup();
    // Ctrl is written before Shift, although its bit in the code is the higher one. A code without
    // a key keeps the trailing "+", and code 0 gives an empty text.
    const std::pair<std::uint32_t, const char*> cases[] = {
        {0xC054, "Ctrl+Alt+T"},
        {0x4000 + 0x2000 + 0x41, "Ctrl+Shift+A"},
        {0x10000 + 0x2000 + 0x70, "Shift+Win+F1"},
        {0x4000, "Ctrl+"},
        {0, ""},
        {0x21, "Page Up"},
        {0x2E, "Delete"},
    };
    for (const auto& [code, expected] : cases)
        EXPECT_EQ(text.FormatHotKeyCode(code, false), expected);
}

TEST_F(HotKeyTextTest, OnlyNavigationInsertAndDeleteAreLookedUpAsExtendedKeys) {
    for (std::uint32_t vk = 1; vk < 256; ++vk) {
        layouts.Values.clear();
        layouts.Scans[vk] = 0x10;  // every key has a scan code here
        text.FormatHotKeyCode(vk, true);
        // 33 to 40 run from Page Up to the Down arrow, 45 is Insert and 46 Delete. The numeric pad
        // shares their scan codes, and the extended bit tells them apart: 0x10 becomes 0x100000
        // without it and 0x1100000 with it.
        const bool extended = (vk >= 33 && vk <= 40) || vk == 45 || vk == 46;
        // Stops the test on a wrong count, because the next line reads element 0.
        ASSERT_EQ(layouts.Values.size(), 1u);
        EXPECT_EQ(layouts.Values[0], extended ? 0x1100000u : 0x100000u) << "vk " << vk;
    }
}

TEST_F(HotKeyTextTest, ExtendedKeyWithoutScanCodeIsStillLookedUp) {
    // The scan code is now 0, leaving just the extended bit, 0x1000000, as the value. A scan code
    // of 0 must therefore not end the lookup early.
    layouts.Scans.erase(0x21);
    text.FormatHotKeyCode(0x21, true);
    EXPECT_THAT(layouts.Values, ElementsAre(0x1000000u));
}

TEST_F(HotKeyTextTest, MediaKeysFallBackToTheirEnglishNames) {
    EXPECT_EQ(text.FormatHotKeyCode(173, false), "Volume Mute");  // no name found
    // Startup has not run here, so the modifier still has its English name.
    EXPECT_EQ(text.FormatHotKeyCode(0x4000 + 173, true), "Ctrl+Volume Mute");
    layouts.Scans[173] = 0x20;
    layouts.German[0x200000] = "M";  // one character: still the table's name
    // The table steps in when the layout's name is empty or a single character. A letter such as
    // "T" keeps its one-character name because it has no entry in the media table.
    EXPECT_EQ(text.FormatHotKeyCode(173, true), "Volume Mute");
    layouts.German[0x200000] = "Stumm";  // a real name wins
    EXPECT_EQ(text.FormatHotKeyCode(173, true), "Stumm");
    EXPECT_EQ(text.FormatHotKeyCode(0x0C, true), "");  // no name, not a media key
}

// The range is 166 to 183 inclusive; 165 and 184 are its neighbours on either side.
TEST(MediaKeyNameTest, CoversTheMediaRangeOnly) {
    EXPECT_EQ(MediaKeyName(166), "Browser Back");
    EXPECT_EQ(MediaKeyName(172), "Browser Start/Home");
    EXPECT_EQ(MediaKeyName(179), "Play/Pause Media");
    EXPECT_EQ(MediaKeyName(183), "Start Application 2");
    EXPECT_EQ(MediaKeyName(165), "");
    EXPECT_EQ(MediaKeyName(184), "");
}

TEST_F(HotKeyTextTest, StartupLearnsLocalizedNamesBeforeLoadingEnglish) {
    text.Startup();
    EXPECT_EQ(text.ShiftName, "Umschalt");
    EXPECT_EQ(text.CtrlName, "Strg");
    EXPECT_EQ(text.AltName, "Alt");
    EXPECT_EQ(text.WinName, "Win");
    EXPECT_EQ(text.EnglishLayout, kEnglish);
    EXPECT_TRUE(text.EnglishLayoutOwned);
    // The three modifier names are read while the user's own layout is active, before the list of
    // layouts is asked for and English is loaded. In the reverse order a load that changed the
    // active layout could yield English names.
    EXPECT_THAT(
        layouts.Calls,
        ElementsAre("Name in " + std::to_string(kGerman), "Name in " + std::to_string(kGerman),
                    "Name in " + std::to_string(kGerman), "List 100", "Load 00000409 128"));
    // 0x16070 is Win, Ctrl and Shift with F1. The missing key name leaves the text ending in "+".
    EXPECT_EQ(text.FormatHotKeyCode(0x12070 + 0x4000, true), "Strg+Umschalt+Win+");  // no German F1

    layouts.Calls.clear();
    text.Finish();
    EXPECT_THAT(layouts.Calls, ElementsAre("Unload " + std::to_string(kEnglish)));
}

TEST_F(HotKeyTextTest, CapitalAltNameMakesWinCapitalToo) {
    // Win has no lookup of its own: its spelling follows the Alt name, and "ALT" in plain capitals
    // turns it into "WIN".
    layouts.German[0x380000] = "ALT";
    text.Startup();
    EXPECT_EQ(text.WinName, "WIN");
}

TEST_F(HotKeyTextTest, AccentedOrEmptyAltName) {
    // Ä is no capital from A to Z, so the name fails the test and "Win" stays.
    layouts.German[0x380000] = "ÄLT";
    text.Startup();
    EXPECT_EQ(text.WinName, "Win");

    THotKeyText other(layouts);
    layouts.German.erase(0x380000);
    other.Startup();
    EXPECT_EQ(other.AltName, "");
    EXPECT_EQ(other.WinName, "WIN");  // an empty name passes the capital-letter test
}

TEST_F(HotKeyTextTest, AlreadyLoadedEnglishIsNotOwnedAndNotUnloaded) {
    // English is in the list already, so Startup uses it without loading. Unloading it in Finish
    // would take away a layout that someone else had loaded.
    layouts.Loaded = {kGerman, kEnglish};
    text.Startup();
    EXPECT_FALSE(text.EnglishLayoutOwned);
    layouts.Calls.clear();
    text.Finish();
    EXPECT_TRUE(layouts.Calls.empty());
}

TEST_F(HotKeyTextTest, EnglishRenderingSwitchesLayoutsAroundTheLookupOnly) {
    text.Startup();
    layouts.Calls.clear();
    EXPECT_EQ(text.FormatHotKeyCode(0x21, false), "Page Up");
    // The scan code is asked for with the English handle before the switch, and the earlier layout
    // is back in place right after the name is read. Without the last step the user would go on
    // typing in English.
    EXPECT_THAT(
        layouts.Calls,
        ElementsAre("MapEx " + std::to_string(kEnglish), "Activate " + std::to_string(kEnglish),
                    "Name in " + std::to_string(kEnglish), "Activate " + std::to_string(kGerman)));
    EXPECT_EQ(layouts.Active, kGerman);
}

TEST_F(HotKeyTextTest, EnglishRenderingWhileEnglishIsActiveSwitchesNothing) {
    layouts.Active = kEnglish;
    text.Startup();
    layouts.Calls.clear();
    EXPECT_EQ(text.FormatHotKeyCode(0xC054, false), "Ctrl+Alt+T");
    // One name lookup for three parts of the text: "Ctrl" and "Alt" are fixed in English
    // rendering, and only the key is asked for.
    EXPECT_THAT(layouts.Calls, ElementsAre("MapEx " + std::to_string(kEnglish),
                                           "Name in " + std::to_string(kEnglish)));
}

}  // namespace
}  // namespace kippwerk
