/*
 * Checks that a window title's bytes come out as UTF-8 under the encodings a title can have. Each
 * row runs through one parameterised test, and its Name becomes part of the test's name, so it may
 * hold only letters, digits and underscores.
 */
#include <gtest/gtest.h>

#include "XTitleText.h"

namespace kippwerk {
namespace {

struct TitleCase {
    const char* Name;
    std::string Bytes;
    TitleEncoding Encoding;
    std::string Utf8;
};

class TitleUtf8Test : public ::testing::TestWithParam<TitleCase> {};

TEST_P(TitleUtf8Test, ReadsTheTitleAsWritten) {
    EXPECT_EQ(TitleUtf8(GetParam().Bytes, GetParam().Encoding), GetParam().Utf8);
}

const std::string kBuero = "B\u00FCro 1";

// In compound text an escape sequence picks the set for the bytes after it. A byte from a set that
// is not read gives one U+FFFD, so the two bytes 30 21 give two, while ASCII text still comes
// through. A cut escape and control bytes leave nothing. The last row passes a length of 4 because
// its text holds a NUL, at which a plain literal would end.
INSTANTIATE_TEST_SUITE_P(
    Titles, TitleUtf8Test,
    ::testing::Values(TitleCase{"Utf8", kBuero, TitleEncoding::Utf8, kBuero},
                      TitleCase{"Latin1", "B\xFCro 1", TitleEncoding::Latin1, kBuero},
                      // Xlib writes Latin-1 text without an escape: its starting sets.
                      TitleCase{"CompoundLatin1", "B\xFCro 1", TitleEncoding::CompoundText, kBuero},
                      TitleCase{"CompoundDesignated", "\x1B(B\x1B-AB\xFCro 1",
                                TitleEncoding::CompoundText, kBuero},
                      TitleCase{"CompoundUtf8Segment", "B\x1B%G\u20AC\x1B%@ro",
                                TitleEncoding::CompoundText, "B\u20ACro"},
                      TitleCase{"CompoundUtf8ToTheEnd", "\x1B%G\u00FC", TitleEncoding::CompoundText,
                                "\u00FC"},
                      // Latin-2's right half: not read, but never shown as Latin-1.
                      TitleCase{"CompoundOtherSet", "\x1B-B\xB1 a\x1B-A\xFC",
                                TitleEncoding::CompoundText, "\uFFFD a\u00FC"},
                      TitleCase{"CompoundMultiByte", "\x1B$(B\x30\x21\x1B(Bx",
                                TitleEncoding::CompoundText, "\uFFFD\uFFFDx"},
                      TitleCase{"CompoundCutEscape", "ab\x1B$", TitleEncoding::CompoundText, "ab"},
                      TitleCase{"CompoundControls", std::string("a\x01\x1B\x00", 4) + "b",
                                TitleEncoding::CompoundText, "ab"}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace kippwerk
