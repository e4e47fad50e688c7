// A save is all or nothing: a run killed while it replaces a settings file of
// a hundred megabytes leaves the old file or the new one, never a short one,
// and the next save clears the killed run's temporary file away.

#include <windows.h>

#include <string>

#include "CaseSteps.h"
#include "Desktop.h"
#include "FaultCases.h"
#include "Files.h"

namespace e2e {

namespace {

using namespace steps;

// "[General]" first, so that flipping "Sound" keeps the size.
std::string HundredMegabytes(const char* sound) {
    std::string text =
        std::string("[General]\r\nSound=") + sound + "\r\nAktiv=1\r\nAutostart=0\r\n[Other]\r\n";
    const std::string value(90, 'v');
    for (int i = 0; text.size() < 101 * 1024 * 1024; ++i)
        text += "Key" + std::to_string(i) + "=" + value + "\r\n";
    return text;
}

// The temporary files beside the settings file, by name.
std::vector<std::wstring> Temporaries(const Place& place) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW((place.Dir + L"\\.Kippwerk.ini.tmp-*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do names.emplace_back(found.cFileName);
    while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
}

void KilledDuringALargeSave(const Setting& setting) {
    const auto place = PrepareCase(setting, "killed-during-a-large-save");
    const std::string before = HundredMegabytes("0");
    const std::string saved = HundredMegabytes("1");
    WriteFileBytes(place.Ini, before);
    {
        KippwerkProcess program(place.Exe);
        program.WaitReady();
        Choose(Sound);
        // The kill comes while the new file is being written beside the old one.
        Check(WaitFor([&] { return !Temporaries(place).empty(); }, 30000),
              "the save wrote no file beside Kippwerk.ini");
        program.Kill();
    }
    Check(!Temporaries(place).empty(), "the save had ended before the kill");
    const auto killed = ReadFileBytes(place.Ini);
    Check(killed.has_value(), "Kippwerk.ini is gone after the kill");
    Check(*killed == before || *killed == saved,
          "the kill left a Kippwerk.ini of " + std::to_string(killed->size()) + " bytes, not " +
              std::to_string(before.size()) + " bytes of the old or the new file");

    // The next save replaces the file whole and clears the dead run's file away.
    const std::string sound = ReadStored(killed->substr(0, 100)).Sound;
    {
        KippwerkProcess program(place.Exe);
        program.WaitReady();
        Choose(Sound);
        ExitThroughMenu(program);
    }
    const auto after = ReadFileBytes(place.Ini);
    Check(after && *after == (sound == "0" ? saved : before),
          "the save after the kill did not write the whole file");
    Check(Temporaries(place).empty(), "the killed run's temporary file is still there");
}

}  // namespace

const std::vector<Case>& LargeSaveCases() {
    static const std::vector<Case> cases = {
        {"killed-during-a-large-save", KilledDuringALargeSave},
    };
    return cases;
}

}  // namespace e2e
