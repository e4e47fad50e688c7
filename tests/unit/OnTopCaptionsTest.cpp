/*
 * Checks the captions that OnTopCaptions builds for a list of windows, as a table of named cases
 * run through one parameterized test. Each case gives programs and titles in list order plus one
 * flag per window, and the test turns them into RuledWindow entries and compares the whole result
 * with the expected strings. Captions depend on their neighbours in the list, since equal ones are
 * numbered and long similar titles are shortened differently, so a case has to hold all the
 * windows that influence each other.
 */
#include "OnTopCaptions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kippwerk {
namespace {

using ::testing::ElementsAreArray;

struct CaptionsCase {
    // Becomes the test's name suffix, so it must be unique in the table and hold only characters
    // that GoogleTest accepts in names.
    const char* Name;
    // Program and title of each window, in the list's order.
    std::vector<std::pair<std::string, std::string>> Windows;
    // Runs parallel to Windows: entry i belongs to window i, and true makes its caption end in
    // "(per Regel)".
    std::vector<bool> Ruled;
    std::vector<std::string> Expected;
};

std::string Times(const std::string& text, std::size_t count) {
    std::string times;
    for (std::size_t i = 0; i < count; ++i) times += text;
    return times;
}

// With 46 characters this start alone exceeds the 40 a title may show, so titles that differ only
// after it would look alike if simply cut at the end.
const std::string kLong = "Quartalsbericht Kippwerk Vertrieb und Einkauf ";

class OnTopCaptionsTest : public ::testing::TestWithParam<CaptionsCase> {};

TEST_P(OnTopCaptionsTest, Captions) {
    const CaptionsCase& c = GetParam();
    std::vector<RuledWindow> windows;
    // Handles count up from 1 in list order, so windows with equal program and title still differ
    // by handle.
    for (const auto& [program, title] : c.Windows)
        windows.push_back({static_cast<WindowHandle>(windows.size() + 1), program, title, true});
    // Compares number and order too, so there must be exactly one caption per window, at the
    // window's own position.
    EXPECT_THAT(OnTopCaptions(windows, c.Ruled), ElementsAreArray(c.Expected));
}

// The 40 characters include the ellipsis: 41 umlauts become 39 plus the ellipsis. For long titles
// that start alike, "Quartalsbericht ", an ellipsis and "Einkauf - Entwurf A.odt" add up to 16 + 1
// + 23 = 40.
INSTANTIATE_TEST_SUITE_P(
    Cases, OnTopCaptionsTest,
    ::testing::Values(
        CaptionsCase{
            "Short", {{"Rechner", "Rechner"}}, {true}, {"Rechner \u2013 Rechner (per Regel)"}},
        CaptionsCase{"NoTitle", {{"xterm", ""}}, {false}, {"(ohne Titel) \u2013 xterm"}},
        CaptionsCase{"LineBreak", {{"xterm", "eins\nzwei"}}, {false}, {"eins zwei \u2013 xterm"}},
        // Marks that menus take for access keys are the caption's own characters here.
        CaptionsCase{"AccessKeyMarks",
                     {{"a&b_c", "Tom & Jerry_1"}},
                     {false},
                     {"Tom & Jerry_1 \u2013 a&b_c"}},
        CaptionsCase{"LongCutAtItsEnd",
                     {{"xterm", std::string(60, 'x')}},
                     {false},
                     {std::string(39, 'x') + "\u2026 \u2013 xterm"}},
        // Forty characters fit; a cut never splits a character.
        CaptionsCase{
            "Umlauts",
            {{"xterm", std::string(40, 'x')}, {"xterm", Times("\u00FC", 41)}},
            {false, false},
            {std::string(40, 'x') + " \u2013 xterm", Times("\u00FC", 39) + "\u2026 \u2013 xterm"}},
        CaptionsCase{
            "EqualTitlesNumberedInOrder",
            {{"notepad", "Unbenannt - Editor"},
             {"Rechner", "Rechner"},
             {"notepad", "Unbenannt - Editor"},
             {"notepad", "Unbenannt - Editor"}},
            {false, false, false, false},
            {"Unbenannt - Editor \u2013 notepad", "Rechner \u2013 Rechner",
             "Unbenannt - Editor \u2013 notepad (2)", "Unbenannt - Editor \u2013 notepad (3)"}},
        CaptionsCase{"EqualTitlesOfOtherProgramsStayPlain",
                     {{"notepad", "Unbenannt"}, {"wordpad", "Unbenannt"}},
                     {false, false},
                     {"Unbenannt \u2013 notepad", "Unbenannt \u2013 wordpad"}},
        CaptionsCase{
            "NumberBeforeTheRule",
            {{"Rechner", "Rechner"}, {"Rechner", "Rechner"}},
            {true, true},
            {"Rechner \u2013 Rechner (per Regel)", "Rechner \u2013 Rechner (2) (per Regel)"}},
        CaptionsCase{"LongStartsAlikeShowTheirEnds",
                     {{"soffice", kLong + "- Entwurf A.odt"},
                      {"soffice", kLong + "- Entwurf B.odt"},
                      {"soffice", kLong + "- Entwurf A.odt"}},
                     {false, false, false},
                     {"Quartalsbericht \u2026Einkauf - Entwurf A.odt \u2013 soffice",
                      "Quartalsbericht \u2026Einkauf - Entwurf B.odt \u2013 soffice",
                      "Quartalsbericht \u2026Einkauf - Entwurf A.odt \u2013 soffice (2)"}},
        CaptionsCase{"LongAlikeDifferingInTheMiddle",
                     {{"firefox", kLong + "Januar 2026 und alle Zahlen dazu - Mozilla Firefox"},
                      {"firefox", kLong + "Februar 2026 und alle Zahlen dazu - Mozilla Firefox"}},
                     {false, false},
                     {"Quartalsbericht \u2026Einkauf Januar 2026 un\u2026 \u2013 firefox",
                      "Quartalsbericht \u2026Einkauf Februar 2026 u\u2026 \u2013 firefox"}}),
    [](const ::testing::TestParamInfo<CaptionsCase>& info) { return info.param.Name; });

}  // namespace
}  // namespace kippwerk
