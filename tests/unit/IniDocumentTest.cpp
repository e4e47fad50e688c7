#include <gtest/gtest.h>

#include "IniDocument.h"

namespace kippwerk {
namespace {

TEST(IniDocumentTest, ReadsTheExampleFile) {
    const IniDocument doc("[General]\nSound=0\nAktiv=1\nAutostart=1\n");
    EXPECT_EQ(doc.Get("General", "Sound"), "0");
    EXPECT_EQ(doc.Get("General", "Autostart"), "1");
    EXPECT_EQ(doc.Get("General", "Missing"), std::nullopt);
    EXPECT_EQ(doc.Get("Other", "Sound"), std::nullopt);
}

TEST(IniDocumentTest, ReadsLooserForms) {
    const IniDocument doc(
        "\xEF\xBB\xBF; comment\r\n"
        "  [ general ]  \r\n"
        "# Sound=9\r\n"
        "  SOUND  =  0  \r\n"
        "aktiv=\r\n"
        "novalue\r\n"
        "Autostart = 2");
    EXPECT_EQ(doc.Get("General", "Sound"), "0");
    EXPECT_EQ(doc.Get("GENERAL", "Aktiv"), "");
    EXPECT_EQ(doc.Get("General", "Autostart"), "2");
}

TEST(IniDocumentTest, ByteOrderMarkBeforeTheFirstSection) {
    const IniDocument doc("\xEF\xBB\xBF[General]\nSound=0\n");
    EXPECT_EQ(doc.Get("General", "Sound"), "0");
}

TEST(IniDocumentTest, FirstSectionAndFirstKeyWinWhenRepeated) {
    const IniDocument doc("[General]\nSound=0\nSound=1\n[General]\nAktiv=0\n");
    EXPECT_EQ(doc.Get("General", "Sound"), "0");
    EXPECT_EQ(doc.Get("General", "Aktiv"), std::nullopt);
}

TEST(IniDocumentTest, ChangesOnlyTheWrittenLineKeepingEverythingElse) {
    const std::string before =
        "; kept\r\n[Other]\r\nSound=5\r\n\r\n[General]\r\n  Sound = 1 ; note\r\nAktiv=1\r\n"
        "\r\n[Last]\r\nx=y";
    IniDocument doc(before);
    doc.Set("General", "Sound", "0");
    EXPECT_EQ(doc.Text(),
              "; kept\r\n[Other]\r\nSound=5\r\n\r\n[General]\r\nSound=0\r\nAktiv=1\r\n"
              "\r\n[Last]\r\nx=y");
}

TEST(IniDocumentTest, NewKeyGoesToTheEndOfItsSectionBeforeBlankLines) {
    IniDocument doc("[General]\nSound=1\n\n[Other]\na=b\n");
    doc.Set("General", "Autostart", "2");
    EXPECT_EQ(doc.Text(), "[General]\nSound=1\nAutostart=2\n\n[Other]\na=b\n");
}

TEST(IniDocumentTest, NewSectionAndNewFile) {
    IniDocument empty("");
    empty.Set("General", "Sound", "1");
    empty.Set("General", "Aktiv", "1");
    empty.Set("General", "Autostart", "0");
    EXPECT_EQ(empty.Text(), "[General]\nSound=1\nAktiv=1\nAutostart=0\n");

    IniDocument other("[Other]\r\na=b");  // no newline at the end
    other.Set("General", "Sound", "1");
    EXPECT_EQ(other.Text(), "[Other]\r\na=b\r\n[General]\r\nSound=1\r\n");
}

TEST(IniDocumentTest, LastLineEndingInACarriageReturnKeepsIt) {
    IniDocument doc("[General\r");  // found by fuzzing: not a header, and must not become one
    doc.Set("General", "Autostart", "1");
    EXPECT_EQ(doc.Text(), "[General\r\r\n[General]\nAutostart=1\n");
    EXPECT_EQ(IniDocument(doc.Text()).Get("General", "Autostart"), "1");
}

TEST(IniDocumentTest, KeyAfterAHeaderWithoutNewline) {
    IniDocument doc("[General]");
    doc.Set("General", "Sound", "1");
    EXPECT_EQ(doc.Text(), "[General]\nSound=1\n");
}

TEST(IniDocumentTest, WrittenValuesReadBack) {
    IniDocument doc("junk without structure\n=\n[\n");
    doc.Set("General", "Sound", "0");
    doc.Set("General", "Aktiv", "1");
    const IniDocument reread(doc.Text());
    EXPECT_EQ(reread.Get("General", "Sound"), "0");
    EXPECT_EQ(reread.Get("General", "Aktiv"), "1");
    EXPECT_EQ(reread.Text().rfind("junk without structure\n=\n[\n", 0), 0u);
}

TEST(IniDocumentTest, NulBytesSurvive) {
    const std::string text("[General]\nSound=1\0x\nOther=a\0b\n", 30);
    IniDocument doc(text);
    doc.Set("General", "Aktiv", "1");
    EXPECT_EQ(doc.Text(), text + "Aktiv=1\n");
}

}  // namespace
}  // namespace kippwerk
