/*
 * Follows settings from ini text to TSettings and back: ParseIniInteger reads a number or gives
 * nothing, TIniFile goes through the store it owns, and LoadSettings and SaveSettings build on
 * that. The MemoryIni stays with the test, so values, writes and flushes can be examined from
 * outside the store. Unreadable text is no error when loading, as a default takes its place. A
 * refused write throws from TIniFile, while SaveSettings turns it into a WriteResult.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>

#include "Fakes.h"
#include "IniInteger.h"
#include "Settings.h"

namespace kippwerk {
namespace {

using ::testing::ElementsAre;
using testing::FakeProfileStore;
using testing::MemoryIni;

struct IntegerCase {
    const char* Text;
    // Nothing means the text is no valid number, which is different from a valid 0.
    std::optional<std::int32_t> Value;
};

class ParseIniIntegerTest : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(ParseIniIntegerTest, FollowsTheFileRules) {
    // The text is printed in quotes on failure, so that leading and trailing blanks can be told
    // apart.
    EXPECT_EQ(ParseIniInteger(GetParam().Text), GetParam().Value) << '"' << GetParam().Text << '"';
}

// Hex digits give a 32-bit pattern, and the sign is applied after that: "$FFFFFFFF" is -1, so
// "-$FFFFFFFF" is 1. Decimal text must fit the signed range, so "2147483648" is invalid although
// "$80000000" is accepted as INT32_MIN. Blanks may stand only in front of the sign, and a tab is
// not a blank.
INSTANTIATE_TEST_SUITE_P(
    Texts, ParseIniIntegerTest,
    ::testing::Values(IntegerCase{"0", 0}, IntegerCase{"1", 1}, IntegerCase{"258", 258},
                      IntegerCase{"-1", -1}, IntegerCase{"002", 2}, IntegerCase{"+2", 2},
                      IntegerCase{"-0", 0}, IntegerCase{"   7", 7},  // leading blanks skipped
                      IntegerCase{"0x2", 2}, IntegerCase{"0X2", 2}, IntegerCase{"$2", 2},
                      IntegerCase{"x2", 2}, IntegerCase{"X2", 2}, IntegerCase{"$0", 0},
                      IntegerCase{"x0", 0}, IntegerCase{"0x0", 0}, IntegerCase{"$fF", 255},
                      IntegerCase{"-$10", -16}, IntegerCase{"$7FFFFFFF", INT32_MAX},
                      IntegerCase{"$80000000", INT32_MIN}, IntegerCase{"$FFFFFFFF", -1},
                      IntegerCase{"-$FFFFFFFF", 1},
                      IntegerCase{"$00000000FFFFFFFF", -1},  // leading zeros are no ninth digit
                      IntegerCase{"2147483647", INT32_MAX}, IntegerCase{"-2147483648", INT32_MIN},
                      IntegerCase{"0002147483647", INT32_MAX},
                      // invalid: the reader's default applies
                      IntegerCase{"", std::nullopt}, IntegerCase{"   ", std::nullopt},
                      IntegerCase{"2147483648", std::nullopt},
                      IntegerCase{"-2147483649", std::nullopt},
                      IntegerCase{"99999999999999999999", std::nullopt},
                      IntegerCase{"$100000000", std::nullopt},  // a ninth significant hex digit
                      IntegerCase{"0x", std::nullopt}, IntegerCase{"$", std::nullopt},
                      IntegerCase{"-", std::nullopt}, IntegerCase{"+", std::nullopt},
                      IntegerCase{"--1", std::nullopt}, IntegerCase{"+-1", std::nullopt},
                      IntegerCase{"- 1", std::nullopt}, IntegerCase{"1 ", std::nullopt},
                      IntegerCase{"\t1", std::nullopt}, IntegerCase{"1x", std::nullopt},
                      IntegerCase{"12a", std::nullopt}, IntegerCase{"$G", std::nullopt},
                      IntegerCase{"0x1g", std::nullopt}, IntegerCase{"yes", std::nullopt},
                      IntegerCase{"false", std::nullopt}));

TEST(FormatIniIntegerTest, PlainDecimal) {
    EXPECT_EQ(FormatIniInteger(0), "0");
    EXPECT_EQ(FormatIniInteger(2), "2");
    EXPECT_EQ(FormatIniInteger(-17), "-17");
    // The smallest value has no positive counterpart in 32 bits, so negating it before printing
    // the digits would overflow.
    EXPECT_EQ(FormatIniInteger(INT32_MIN), "-2147483648");
}

TEST(ParseIniIntegerTest, NulInsideTheText) {
    // The length of 3 keeps the NUL and the "2" in the view; without it the view would end at the
    // NUL and hold a valid "1". The literal is split because "\02" would be read as one octal
    // escape.
    EXPECT_EQ(ParseIniInteger(std::string_view("1\0"
                                               "2",
                                               3)),
              std::nullopt);
}

struct ValueTableRow {
    std::optional<std::string> Text;  // nothing: key missing
    // Expected for both "Sound" and "Aktiv", which follow the same rule.
    bool Boolean;
    std::uint8_t Mode;
};

// Each text under "Sound", "Aktiv" and "Autostart" at once.
class SettingsValueTableTest : public ::testing::TestWithParam<ValueTableRow> {};

TEST_P(SettingsValueTableTest, LoadsWhatTheTextGives) {
    MemoryIni ini;
    // With no text not even the "General" section is created, so the defaults must hold without
    // it.
    if (GetParam().Text) {
        for (const char* key : {kSoundKey, kAktivKey, kAutostartKey})
            ini.Values["General"][key] = *GetParam().Text;
    }
    TIniFile file(std::make_unique<FakeProfileStore>(ini));
    const TSettings settings = LoadSettings(file);
    EXPECT_EQ(settings.SoundEnabled, GetParam().Boolean);
    EXPECT_EQ(settings.ActiveEnabled, GetParam().Boolean);
    EXPECT_EQ(settings.AutostartMode, GetParam().Mode);
}

// Both booleans default to true and only a valid zero turns them off, so "no" and "false" load as
// true. The mode takes 0 to 2 and falls back to 0 otherwise. "258" shows that the range is checked
// before the value is narrowed: its low byte is 2, but the mode must be 0.
INSTANTIATE_TEST_SUITE_P(
    Table, SettingsValueTableTest,
    ::testing::Values(
        ValueTableRow{std::nullopt, true, 0}, ValueTableRow{"", true, 0},
        ValueTableRow{"0", false, 0}, ValueTableRow{"1", true, 1}, ValueTableRow{"2", true, 2},
        ValueTableRow{"3", true, 0}, ValueTableRow{"258", true, 0}, ValueTableRow{"-1", true, 0},
        ValueTableRow{"0x0", false, 0}, ValueTableRow{"$0", false, 0},
        ValueTableRow{"x0", false, 0}, ValueTableRow{"-0", false, 0}, ValueTableRow{"0x2", true, 2},
        ValueTableRow{"$2", true, 2}, ValueTableRow{"+2", true, 2}, ValueTableRow{"002", true, 2},
        ValueTableRow{"yes", true, 0}, ValueTableRow{"no", true, 0}, ValueTableRow{"true", true, 0},
        ValueTableRow{"false", true, 0}, ValueTableRow{"on", true, 0},
        ValueTableRow{"off", true, 0}, ValueTableRow{"0x", true, 0}, ValueTableRow{"$", true, 0},
        ValueTableRow{"-", true, 0}));

TEST(TIniFileTest, LongValuesAreCutTo2047Characters) {
    MemoryIni ini;
    ini.Values["General"]["Sound"] = std::string(5000, '7');
    TIniFile file(std::make_unique<FakeProfileStore>(ini));
    // The cut gives no error; the caller simply gets the first 2047 characters.
    EXPECT_EQ(file.ReadString("General", "Sound").size(), 2047u);
    EXPECT_EQ(file.ReadInteger("General", "Sound", 5), 5);  // far out of range: the default
}

TEST(TIniFileTest, RefusedWriteThrowsNamingTheFileAndFreeingFlushes) {
    MemoryIni ini;
    // Lets no write through, so the first one is already refused.
    ini.WritesAllowed = 0;
    {
        TIniFile file(std::make_unique<FakeProfileStore>(ini));
        try {
            file.WriteBool("General", "Sound", true);
            FAIL() << "no exception";
        } catch (const EIniFileException& error) {
            EXPECT_THAT(error.what(), ::testing::HasSubstr("memory.ini"));
        }
        // Still zero while the file object lives, even after the failed write; the flush comes
        // when the inner scope ends and destroys it.
        EXPECT_EQ(ini.Flushes, 0);
    }
    EXPECT_EQ(ini.Flushes, 1);
}

TEST(SaveSettingsTest, WritesTheThreeKeysInOrder) {
    MemoryIni ini;
    TIniFile file(std::make_unique<FakeProfileStore>(ini));
    // The braces fill TSettings by position: sound, active, autostart mode. Booleans are written
    // as 0 and 1.
    EXPECT_EQ(SaveSettings(file, {false, true, 1}), WriteResult::Written);
    EXPECT_THAT(ini.Writes, ElementsAre("Sound=0", "Aktiv=1", "Autostart=1"));
}

TEST(SaveSettingsTest, FirstRefusedWriteStopsTheRestAndIsCaught) {
    // The refusal falls on each of the three keys in turn. With one write allowed "Sound" gets
    // through and "Aktiv" is refused, so one write is on record. An exception leaving SaveSettings
    // would fail the test.
    for (int allowed = 0; allowed < 3; ++allowed) {
        MemoryIni ini;
        ini.WritesAllowed = allowed;
        TIniFile file(std::make_unique<FakeProfileStore>(ini));
        EXPECT_NE(SaveSettings(file, {true, true, 2}), WriteResult::Written);
        EXPECT_EQ(ini.Writes.size(), static_cast<std::size_t>(allowed));
    }
}

// A store that can write several keys in one go is given all three at once.
class BatchStore : public FakeProfileStore {
  public:
    using FakeProfileStore::FakeProfileStore;
    // Adds one string per call, with a blank after each entry, so the size of Batches is the
    // number of calls and not of keys.
    bool WriteStrings(std::span<const ProfileWrite> writes) override {
        std::string batch;
        for (const ProfileWrite& write : writes)
            batch += std::string(write.Section) + "/" + std::string(write.Key) + "=" +
                     std::string(write.Value) + " ";
        Batches.push_back(batch);
        return Accept;
    }
    std::vector<std::string> Batches;
    bool Accept = true;
};

TEST(SaveSettingsTest, AStoreThatTakesBatchesGetsTheThreeKeysInOneWrite) {
    for (const bool accept : {true, false}) {
        MemoryIni ini;
        auto store = std::make_unique<BatchStore>(ini);
        store->Accept = accept;
        // Taken before the move, since the store belongs to the TIniFile afterwards. The reference
        // holds as long as file does.
        BatchStore& batches = *store;
        TIniFile file(std::move(store));
        // A refused batch has to be reported as a failure, and it must not lead to a second
        // attempt with single keys.
        EXPECT_EQ(SaveSettings(file, {false, true, 2}) == WriteResult::Written, accept);
        EXPECT_THAT(batches.Batches,
                    ElementsAre("General/Sound=0 General/Aktiv=1 General/Autostart=2 "));
        EXPECT_TRUE(ini.Writes.empty());  // never key by key
    }
}

}  // namespace
}  // namespace kippwerk
