#pragma once
// Steps shared by the fault cases: a case directory with its own copy of the
// program, the menu, the end of a run, and the settings file read back as
// the profile functions read it.

#include <windows.h>

#include <string>
#include <vector>

#include "DriverCases.h"
#include "KippwerkProcess.h"

namespace e2e::steps {

// The menu's items without its separators, top to bottom.
enum MenuItem { Aktiv, Sound, KeinAutostart, AutostartBenutzer, AutostartAlle, Beenden };

struct Place {
    std::wstring Dir;
    std::wstring Exe;
    std::wstring Ini;
};

// A case directory with a copy of the program and no Run values anywhere.
// Whatever is at the settings path stays there.
Place PrepareCase(const Setting& setting, const std::string& name);

void Choose(MenuItem item);
void ExpectExit(KippwerkProcess& program, const std::string& how, DWORD timeoutMs = 30000);
void ExitThroughMenu(KippwerkProcess& program);
// WM_CLOSE to the main window, as another program would send it.
void ExitByClose(KippwerkProcess& program);

std::string Narrow(const std::wstring& text);
void ExpectToolTip(const std::wstring& expected);
// "Kippwerk - Aktiv" or "Kippwerk - Inaktiv" for a stored "Aktiv" of "1" or "0".
std::wstring ToolTipFor(const std::string& aktiv);
// The Run values of autostart mode 0, 1 or 2, pointing at the case's program.
void ExpectRunValues(const Place& place, int mode);

// Sound, Aktiv and Autostart as stored.
struct Stored {
    std::string Sound, Aktiv, Autostart;
    bool operator==(const Stored&) const = default;
};
std::string Describe(const Stored& stored);

// The text of a settings file: UTF-16 decoded to UTF-8, a byte-order mark dropped.
std::string FileText(const std::string& bytes);
// "utf-16le", "utf-8-bom" or "plain": the form that the profile functions keep.
std::string Encoding(const std::string& bytes);
// The lines of a text, split at CR or LF, each cut at a NUL and trimmed of blanks;
// blank lines are left out.
std::vector<std::string> Lines(const std::string& text);
// The three keys as the profile functions find them: in the first "General"
// section, the first key of each name; empty for a missing key.
Stored ReadStored(const std::string& text);
// Every line but the first "General" header and the first of each of the three
// keys below it: what a save must leave as it was.
std::vector<std::string> OtherLines(const std::string& text);

}  // namespace e2e::steps
