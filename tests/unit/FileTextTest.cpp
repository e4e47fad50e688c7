/*
 * Checks how the bytes of a settings file are recognised as UTF-16 without a mark or as 8-bit
 * text, turned into UTF-8 for the program, and written back in the form they came in. The detector
 * and the decoder are tested on the same inputs, as the decoder may still fall back to plain bytes
 * when the detector says UTF-16. A separate table covers the check for well-formed UTF-8.
 */
#include <gtest/gtest.h>

#include "FileText.h"

namespace kippwerk {
namespace {

using namespace std::string_literals;

// The bytes of an ASCII or Latin-1 text in UTF-16LE, without a mark.
std::string Utf16Le(std::u16string_view text) {
    std::string bytes;
    for (const char16_t unit : text) {
        // Low byte first: U+03A9 becomes A9 03. An ASCII character gets a NUL as its second byte,
        // which is what the detector can go by.
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

TEST(FileTextTest, Utf16LittleEndianWithoutMarkKeepsItsLinesAndItsForm) {
    const std::string bytes =
        Utf16Le(u"[Other]\r\nKeep=Pr\u00FCfung \u03A9\r\n[General]\r\nSound=0\r\n");
    auto text = DecodeFileText(bytes);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->Encoding, FileEncoding::Utf16LittleEndianWithoutMark);
    // The literal is split after \xBC because the f of the next word is a hex digit and would be
    // read as part of the escape.
    EXPECT_EQ(text->Utf8,
              "[Other]\r\nKeep=Pr\xC3\xBC"
              "fung \xCE\xA9\r\n[General]\r\nSound=0\r\n");
    EXPECT_EQ(EncodeFileText(*text), bytes);  // no mark added
}

struct LooksCase {
    const char* Name;
    // A std::string and not a C string, since the NULs inside the cases are part of the data.
    std::string Bytes;
    bool Utf16;
};

class LooksLikeUtf16Test : public ::testing::TestWithParam<LooksCase> {};

TEST_P(LooksLikeUtf16Test, TellsUtf16FromEightBitText) {
    EXPECT_EQ(LooksLikeUtf16LittleEndian(GetParam().Bytes), GetParam().Utf16);
    const auto text = DecodeFileText(GetParam().Bytes);
    ASSERT_TRUE(text);
    // Holds in both directions: the decoder must not choose UTF-16 for text that the detector
    // turns down.
    EXPECT_EQ(text->Encoding == FileEncoding::Utf16LittleEndianWithoutMark, GetParam().Utf16);
    if (!GetParam().Utf16) {
        EXPECT_EQ(text->Utf8, GetParam().Bytes);  // taken over as it is
    }
}

// The negative cases each lack one sign of UTF-16: stray NULs in 8-bit text, an odd number of
// bytes, or NULs in the low bytes as well as the high ones. In the stray NUL case the 1 is written
// as \x31, as a digit right after \0 would join the octal escape.
INSTANTIATE_TEST_SUITE_P(
    Files, LooksLikeUtf16Test,
    ::testing::Values(
        LooksCase{"AsciiInUtf16", Utf16Le(u"[General]\r\nSound=1\r\n"), true},
        // Half the units outside Latin-1 (Cyrillic) still has NULs in half the upper bytes.
        LooksCase{"HalfCyrillic", Utf16Le(u"Ab\u0416\u0416"), true}, LooksCase{"Empty", "", false},
        LooksCase{"Ascii", "[General]\r\nSound=1\r\n", false},
        LooksCase{"NulInsideAValue", "[General]\r\nSound=0\0\x31\r\nNote=ab\0cd\r\n"s, false},
        LooksCase{"OddLength", Utf16Le(u"[General]") + "x", false},
        LooksCase{"NulsInBothBytes", std::string(64, '\0'), false}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(FileTextTest, BrokenSurrogateWithoutMarkIsTakenAsBytes) {
    // The last two bytes form the unit DC01, a low surrogate with no high one before it. Seven of
    // the eight units still have a NUL on top, so the detector says yes, but the conversion fails
    // and the bytes are kept.
    const std::string bytes = Utf16Le(u"Sound=1") + "\x01\xDC"s;
    EXPECT_TRUE(LooksLikeUtf16LittleEndian(bytes));
    EXPECT_EQ(DecodeFileText(bytes)->Encoding, FileEncoding::Bytes);
}

struct Utf8Case {
    const char* Name;
    std::string Text;
    bool Valid;
};

class IsUtf8Test : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(IsUtf8Test, AcceptsOnlyWellFormedText) {
    EXPECT_EQ(IsUtf8(GetParam().Text), GetParam().Valid);
}

// C4 opens a sequence of two bytes, so it fails both at the end of the text and before an x. C0 AF
// and E0 80 AF spell a slash in more bytes than it needs, and ED A0 80 would be the surrogate
// D800.
INSTANTIATE_TEST_SUITE_P(Values, IsUtf8Test,
                         ::testing::Values(Utf8Case{"Ascii", "Strg+Alt+T", true},
                                           Utf8Case{"Empty", "", true},
                                           Utf8Case{"NotepadsUmlaut", "Strg+Alt+\xC3\x84", true},
                                           Utf8Case{"FourBytes", "\xF0\x9F\x98\x80", true},
                                           Utf8Case{"AnsiUmlaut", "Strg+Alt+\xC4", false},
                                           Utf8Case{"AnsiUmlautBeforeAscii", "\xC4x", false},
                                           Utf8Case{"Cut", "\xE2\x82", false},
                                           Utf8Case{"Overlong", "\xC0\xAF", false},
                                           Utf8Case{"OverlongThree", "\xE0\x80\xAF", false},
                                           Utf8Case{"Surrogate", "\xED\xA0\x80", false},
                                           Utf8Case{"StrayContinuation", "\x80", false}),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace kippwerk
