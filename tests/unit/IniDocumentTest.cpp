/*
 * Checks that IniDocument edits INI text without disturbing what it does not have to change. Get
 * and SectionLines read from a section, Set rewrites or adds one line, Remove takes one out, and
 * Text returns the result, which the tests compare character by character. Names of sections and
 * keys match without regard to case, and the first section and first key of a name count. Several
 * tests also parse the edited text again, since a document must answer after an edit as a newly
 * read one would.
 */
#include <gtest/gtest.h>

#include "IniDocument.h"

namespace kippwerk {
namespace {

TEST(IniDocumentTest, ReadsTheExampleFile) {
    const IniDocument doc("[General]\nSound=0\nAktiv=1\nAutostart=1\n");
    EXPECT_EQ(doc.Get("General", "Sound"), "0");
    EXPECT_EQ(doc.Get("General", "Autostart"), "1");
    // A missing key and a missing section both give nullopt, unlike a key with nothing after "=",
    // which gives an empty string.
    EXPECT_EQ(doc.Get("General", "Missing"), std::nullopt);
    EXPECT_EQ(doc.Get("Other", "Sound"), std::nullopt);
}

TEST(IniDocumentTest, ReadsLooserForms) {
    // Blanks are trimmed inside the header brackets and around "=", a line without "=" is passed
    // over, and the last line counts without a line ending.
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
    // The second [General] is not merged into the first, so its Aktiv is never found.
    const IniDocument doc("[General]\nSound=0\nSound=1\n[General]\nAktiv=0\n");
    EXPECT_EQ(doc.Get("General", "Sound"), "0");
    EXPECT_EQ(doc.Get("General", "Aktiv"), std::nullopt);
}

TEST(IniDocumentTest, ChangesOnlyTheWrittenLineKeepingEverythingElse) {
    const std::string before =
        "; kept\r\n[Other]\r\nSound=5\r\n\r\n[General]\r\n  Sound = 1 ; note\r\nAktiv=1\r\n"
        "\r\n[Last]\r\nx=y";
    IniDocument doc(before);
    // The whole line is replaced, so its indentation, the blanks around "=" and the trailing note
    // go. Sound in [Other] stays, as do the CRLF endings and the unterminated last line.
    doc.Set("General", "Sound", "0");
    EXPECT_EQ(doc.Text(),
              "; kept\r\n[Other]\r\nSound=5\r\n\r\n[General]\r\nSound=0\r\nAktiv=1\r\n"
              "\r\n[Last]\r\nx=y");
}

TEST(IniDocumentTest, NewKeyGoesToTheEndOfItsSectionBeforeBlankLines) {
    IniDocument doc("[General]\nSound=1\n\n[Other]\na=b\n");
    // Goes in after the last non-blank line, so the empty line still separates the two sections.
    doc.Set("General", "Autostart", "2");
    EXPECT_EQ(doc.Text(), "[General]\nSound=1\nAutostart=2\n\n[Other]\na=b\n");
}

TEST(IniDocumentTest, NewSectionAndNewFile) {
    IniDocument empty("");
    // The first Set also creates the section; the later ones add to it.
    empty.Set("General", "Sound", "1");
    empty.Set("General", "Aktiv", "1");
    empty.Set("General", "Autostart", "0");
    EXPECT_EQ(empty.Text(), "[General]\nSound=1\nAktiv=1\nAutostart=0\n");

    // A Windows file: CRLF where the text has no line ending to follow yet.
    IniDocument windows("");
    windows.SetNewLineWhenNone("\r\n");
    windows.Set("General", "Sound", "1");
    windows.Set("General", "Aktiv", "1");
    EXPECT_EQ(windows.Text(), "[General]\r\nSound=1\r\nAktiv=1\r\n");
    IniDocument unixFile("[Other]\na=b\n");  // one that has one keeps it
    unixFile.SetNewLineWhenNone("\r\n");
    unixFile.Set("General", "Sound", "1");
    EXPECT_EQ(unixFile.Text(), "[Other]\na=b\n[General]\nSound=1\n");

    IniDocument other("[Other]\r\na=b");  // no newline at the end
    // The unfinished last line is ended first, with the CRLF taken from the text, as the new
    // header would otherwise join "a=b".
    other.Set("General", "Sound", "1");
    EXPECT_EQ(other.Text(), "[Other]\r\na=b\r\n[General]\r\nSound=1\r\n");
}

TEST(IniDocumentTest, LastLineEndingInACarriageReturnKeepsIt) {
    IniDocument doc("[General\r");  // found by fuzzing: not a header, and must not become one
    doc.Set("General", "Autostart", "1");
    // Adding "\n" alone would make the old "\r" part of a CRLF ending and change the line. A full
    // "\r\n" keeps it as content, while the new lines use "\n".
    EXPECT_EQ(doc.Text(), "[General\r\r\n[General]\nAutostart=1\n");
    EXPECT_EQ(IniDocument(doc.Text()).Get("General", "Autostart"), "1");
}

TEST(IniDocumentTest, KeyAfterAHeaderWithoutNewline) {
    IniDocument doc("[General]");
    doc.Set("General", "Sound", "1");
    EXPECT_EQ(doc.Text(), "[General]\nSound=1\n");
}

// Edits in one section, then lookups in it and around it, each as a fresh read sees them.
TEST(IniDocumentTest, LookupsAfterEditsFindWhatAFreshReadFinds) {
    // The first line has brackets only in its value and is no header, while the indented " [A]" is
    // one. The second [general] must stay unused and unchanged.
    IniDocument doc("x=[General]\n [A]\nk=1\n[General]\nSound=1\n\n [B] \nk=2\n[general]\nSound=9");
    // The third edit makes an earlier line longer and shifts the text behind it, so positions
    // remembered from before would now be wrong.
    const std::pair<const char*, const char*> edits[] = {
        {"Sound", "0"}, {"Aktiv", "1"}, {"Sound", "long value 0"}, {"Autostart", "2"}};
    for (const auto& [key, value] : edits) {
        doc.Set("General", key, value);
        // Parsed from the text alone, so it carries over nothing from the edits.
        const IniDocument fresh(doc.Text());
        for (const char* section : {"General", "A", "B"})
            for (const char* name : {"Sound", "Aktiv", "Autostart", "k"})
                EXPECT_EQ(doc.Get(section, name), fresh.Get(section, name))
                    << section << "/" << name << " after " << key;
    }
    EXPECT_EQ(doc.Text(),
              "x=[General]\n [A]\nk=1\n[General]\nSound=long value 0\nAktiv=1\nAutostart=2\n\n"
              " [B] \nk=2\n[general]\nSound=9");
}

TEST(IniDocumentTest, SectionAtTheEndOfALargeText) {
    std::string text;
    // Each value looks like a header, so the search has to tell 20000 bracketed values from real
    // section lines.
    for (int i = 0; i < 20000; ++i) text += "[S" + std::to_string(i) + "]\nValue=[x]\n";
    IniDocument doc(text + "\xEF\xBB\xBF[General]\nSound=0\n");  // a mark there is no mark
    EXPECT_EQ(doc.Get("General", "Sound"), std::nullopt);
    EXPECT_EQ(doc.Get("S19999", "Value"), "[x]");
    doc.Set("S19999", "Aktiv", "1");
    EXPECT_EQ(doc.Get("S19999", "Aktiv"), "1");
    // The marked line is no header: it belongs to the section before it.
    EXPECT_TRUE(
        doc.Text().ends_with("[S19999]\nValue=[x]\n\xEF\xBB\xBF[General]\nSound=0\nAktiv=1\n"));
}

TEST(IniDocumentTest, WrittenValuesReadBack) {
    // No line here is a valid header, so Set has to append a new section and leave the odd lines
    // in front as they are.
    IniDocument doc("junk without structure\n=\n[\n");
    doc.Set("General", "Sound", "0");
    doc.Set("General", "Aktiv", "1");
    const IniDocument reread(doc.Text());
    EXPECT_EQ(reread.Get("General", "Sound"), "0");
    EXPECT_EQ(reread.Get("General", "Aktiv"), "1");
    EXPECT_EQ(reread.Text().rfind("junk without structure\n=\n[\n", 0), 0u);
}

TEST(IniDocumentTest, NulBytesSurvive) {
    // The length is needed because a string built from a plain literal ends at the first NUL, here
    // after 17 of the 30 characters.
    const std::string text("[General]\nSound=1\0x\nOther=a\0b\n", 30);
    IniDocument doc(text);
    doc.Set("General", "Aktiv", "1");
    EXPECT_EQ(doc.Text(), text + "Aktiv=1\n");
}

TEST(IniDocumentTest, SectionLinesAndRemovingAKey) {
    IniDocument doc(
        "[General]\r\nSound=1\r\n[Liste]\r\n; note\r\n  a = 1  \r\n\r\nkein Wert\r\nb=2\r\n"
        "[Other]\r\na=9\r\n");
    // Comments and blank lines are left out and the rest is trimmed, but a line without "=" is
    // still returned.
    EXPECT_EQ(doc.SectionLines("liste"), (std::vector<std::string>{"a = 1", "kein Wert", "b=2"}));
    EXPECT_TRUE(doc.SectionLines("Missing").empty());
    // Removes the whole line with its ending, and only in the named section: a=9 in [Other] stays.
    // A key that is not there changes nothing.
    doc.Remove("Liste", "A");
    doc.Remove("Liste", "missing");
    doc.Set("Liste", "c", "3");
    EXPECT_EQ(doc.Text(),
              "[General]\r\nSound=1\r\n[Liste]\r\n; note\r\n\r\nkein Wert\r\nb=2\r\nc=3\r\n"
              "[Other]\r\na=9\r\n");
}

}  // namespace
}  // namespace kippwerk
