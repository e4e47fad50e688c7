// Each case puts a damaged or unusual settings file beside the program, starts
// it, checks what it took from the file (tooltip and Run values), flips
// "Sound", ends it and reads the file back: the three keys as they were left,
// every other line as it was, or the file left alone where it cannot be
// written.

#include <windows.h>

#include <cstdint>
#include <functional>

#include "CaseSteps.h"
#include "Desktop.h"
#include "FaultCases.h"
#include "Files.h"

namespace e2e {

namespace {

using namespace steps;

const Stored kDefaults{"1", "1", "0"};

struct DamagedFile {
    std::string Name;
    std::function<std::string()> Bytes;
    Stored Loaded;           // what the run takes from the file
    bool ByClose = false;    // ended with WM_CLOSE instead of the menu
    bool KeepsLines = true;  // false where nothing in the file reads as lines of an INI text
};

// Repeatable noise; the first byte keeps it from looking like a byte-order mark.
std::string Garbage(std::size_t size) {
    std::string bytes(size, '\0');
    std::uint32_t state = 0x4B495050;
    for (char& byte : bytes) {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<char>(state >> 24);
    }
    bytes[0] = 'G';
    return bytes;
}

std::string TenMegabytes() {
    std::string text = "[Other]\r\n";
    const std::string value(80, 'v');
    for (int i = 0; text.size() < 10 * 1024 * 1024; ++i)
        text += "Key" + std::to_string(i) + "=" + value + "\r\n";
    return text + "[General]\r\nSound=0\r\nAktiv=0\r\nAutostart=1\r\n";
}

std::string Utf16(const std::wstring& text) {
    return {reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t)};
}

const std::vector<DamagedFile>& Rows() {
    using namespace std::string_literals;
    static const std::vector<DamagedFile> rows = {
        {"empty-file", [] { return ""s; }, kDefaults},
        {"binary-garbage", [] { return Garbage(64 * 1024); }, kDefaults, false, false},
        // The profile functions end a line's text at a NUL.
        {"nul-inside-a-value",
         [] {
             return "[Other]\r\nKeep=this\r\nNote=ab\0cd\r\n[General]\r\nSound=0\0\x31\r\n"
                    "Aktiv=0\r\nAutostart=1\r\nExtra=1\r\n"s;
         },
         {"0", "0", "1"}},
        {"ten-megabyte-file", TenMegabytes, {"0", "0", "1"}},
        {"one-megabyte-line",
         [] {
             return "[Other]\r\nLong=" + std::string(1024 * 1024, 'x') +
                    "\r\n[General]\r\nSound=0\r\nAktiv=0\r\nAutostart=1\r\n";
         },
         {"0", "0", "1"}},
        // Read as its first 2047 characters: all zeros, a valid 0.
        {"one-megabyte-value",
         [] {
             return "[General]\r\nSound=" + std::string(1024 * 1024, '0') +
                    "\r\nAktiv=0\r\nAutostart=2\r\n[Other]\r\nKeep=this\r\n";
         },
         {"0", "0", "2"}},
        {"no-newline-at-the-end",
         [] { return "[Other]\r\nKeep=this\r\n[General]\r\nSound=0\r\nAktiv=0\r\nAutostart=1"s; },
         {"0", "0", "1"},
         true},
        {"crlf-and-lf-mixed",
         [] {
             return "[Other]\nKeep=this\r\n\r\nMore=that\n[General]\r\nSound=0\nAktiv=0\r\n"
                    "Autostart=1\nExtra=1\r\n"s;
         },
         {"0", "0", "1"}},
        {"utf-8-byte-order-mark",
         [] {
             return "\xEF\xBB\xBF[General]\r\nSound=0\r\nAktiv=0\r\nAutostart=1\r\n"
                    "[Other]\r\nKeep=Pr\xC3\xBC"
                    "fung \xCE\xA9\r\n"s;
         },
         {"0", "0", "1"},
         true},
        {"utf-16le-byte-order-mark",
         [] {
             return Utf16(
                 L"\uFEFF[Other]\r\nKeep=Pr\u00FCfung \u03A9\r\n[General]\r\nSound=0\r\n"
                 L"Aktiv=0\r\nAutostart=1\r\n");
         },
         {"0", "0", "1"}},
        // As some editors save it: detected by its NULs, kept without a mark.
        {"utf-16le-without-byte-order-mark",
         [] {
             return Utf16(
                 L"[Other]\r\nKeep=Pr\u00FCfung \u03A9\r\n; a comment\r\n[General]\r\n"
                 L"Sound=0\r\nAktiv=0\r\nAutostart=1\r\n[Last]\r\nKey=value\r\n");
         },
         {"0", "0", "1"}},
        // Only the first section of a name counts; the second keeps its lines.
        {"section-twice",
         [] {
             return "[General]\r\nSound=0\r\n[Other]\r\nKeep=this\r\n[General]\r\nAktiv=0\r\n"
                    "Autostart=1\r\n"s;
         },
         {"0", "1", "0"}},
        // The first key of a name counts; the second stays as it was.
        {"key-twice",
         [] {
             return "[General]\r\nSound=0\r\nAktiv=0\r\nSound=1\r\nAutostart=1\r\n"
                    "Autostart=2\r\nAktiv=1\r\n"s;
         },
         {"0", "0", "1"}},
    };
    return rows;
}

// Starts the program on what the case left at the settings path and checks
// what it took from there; the run is ended by the caller.
void ExpectLoaded(KippwerkProcess& program, const Place& place, const Stored& loaded) {
    program.WaitReady();
    ExpectToolTip(ToolTipFor(loaded.Aktiv));
    ExpectRunValues(place, std::stoi(loaded.Autostart));
}

void RunDamagedFile(const Setting& setting, const DamagedFile& row) {
    const auto place = PrepareCase(setting, row.Name);
    const std::string before = row.Bytes();
    WriteFileBytes(place.Ini, before);

    {
        KippwerkProcess program(place.Exe);
        ExpectLoaded(program, place, row.Loaded);
        // A changed value makes the profile functions write the file; an
        // unchanged one leaves it untouched.
        Choose(Sound);
        row.ByClose ? ExitByClose(program) : ExitThroughMenu(program);
    }

    const auto after = ReadFileBytes(place.Ini);
    Check(after.has_value(), "Kippwerk.ini cannot be read after the run");
    Stored wanted = row.Loaded;
    wanted.Sound = wanted.Sound == "0" ? "1" : "0";
    const Stored written = ReadStored(FileText(*after));
    Check(written == wanted, "the file holds " + Describe(written) + ", not " + Describe(wanted));
    Check(Encoding(*after) == Encoding(before),
          "the file's encoding changed from " + Encoding(before) + " to " + Encoding(*after));
    if (!row.KeepsLines) return;
    const auto lines = OtherLines(FileText(before));
    const auto linesAfter = OtherLines(FileText(*after));
    Check(linesAfter.size() == lines.size(), "the file has " + std::to_string(linesAfter.size()) +
                                                 " other lines instead of " +
                                                 std::to_string(lines.size()));
    for (std::size_t i = 0; i < lines.size(); ++i)
        Check(linesAfter[i] == lines[i], "other line " + std::to_string(i + 1) + " changed: \"" +
                                             linesAfter[i].substr(0, 60) + "\"");
}

// A directory in place of the file: nothing is read, nothing can be written,
// and the directory with what it holds stays.
void SettingsPathIsDirectory(const Setting& setting) {
    const auto place = PrepareCase(setting, "settings-path-is-a-directory");
    CreateDirectoryW(place.Ini.c_str(), nullptr);
    const std::wstring inside = place.Ini + L"\\inside.txt";
    const std::string text = "[General]\r\nSound=0\r\nAktiv=0\r\nAutostart=1\r\n";
    WriteFileBytes(inside, text);

    {
        KippwerkProcess program(place.Exe);
        ExpectLoaded(program, place, kDefaults);
        ExitThroughMenu(program);
    }
    const DWORD attributes = GetFileAttributesW(place.Ini.c_str());
    Check(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY),
          "Kippwerk.ini is no longer a directory");
    Check(ReadFileBytes(inside) == text, "the file inside the directory changed");
}

// Prepared by run-faults.sh: a Kippwerk.ini that this user may not read. The
// script compares its bytes afterwards; here its size and time must stay.
void UnreadableFile(const Setting& setting) {
    const auto place = PrepareCase(setting, "unreadable-file", SettingsFile::Kept);
    WIN32_FILE_ATTRIBUTE_DATA before{};
    Check(GetFileAttributesExW(place.Ini.c_str(), GetFileExInfoStandard, &before) != FALSE,
          "run-faults.sh left no Kippwerk.ini");
    Check(!ReadFileBytes(place.Ini),
          "Kippwerk.ini can be read: the case needs a file that "
          "this user may not read");

    {
        // The defaults apply, and the tooltip and a balloon say why.
        KippwerkProcess program(place.Exe);
        program.WaitReady();
        ExpectToolTip(
            L"Kippwerk - Aktiv\nKippwerk.ini nicht lesbar, es gelten die Voreinstellungen");
        ExpectRunValues(place, 0);
        std::wstring balloon;
        Check(WaitFor([&] { return !(balloon = ShellBalloonText()).empty(); }, 15000),
              "no balloon tells of the unreadable file");
        Check(balloon.find(L"Kippwerk.ini sind nicht lesbar; es gelten die Voreinstellungen.") !=
                  std::wstring::npos,
              "the balloon says: " + Narrow(balloon));
        Choose(Sound);
        ExitThroughMenu(program);
    }
    WIN32_FILE_ATTRIBUTE_DATA after{};
    Check(GetFileAttributesExW(place.Ini.c_str(), GetFileExInfoStandard, &after) != FALSE,
          "Kippwerk.ini is gone");
    Check(after.nFileSizeLow == before.nFileSizeLow &&
              after.nFileSizeHigh == before.nFileSizeHigh &&
              CompareFileTime(&after.ftLastWriteTime, &before.ftLastWriteTime) == 0,
          "Kippwerk.ini was changed");
}

}  // namespace

const std::vector<Case>& DamagedFileCases() {
    static const std::vector<Case> cases = [] {
        std::vector<Case> list;
        for (const auto& row : Rows())
            list.push_back(
                {row.Name, [&row](const Setting& setting) { RunDamagedFile(setting, row); }});
        list.push_back({"settings-path-is-a-directory", SettingsPathIsDirectory});
        list.push_back({"unreadable-file", UnreadableFile, true});
        return list;
    }();
    return cases;
}

}  // namespace e2e
