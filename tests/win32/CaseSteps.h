#pragma once
// Steps that the cases share: a case directory with its own copy of the
// program, the menu, flips of the target window, the end of a run, the
// settings file read back and the Run values.

#include <windows.h>

#include <string>

#include "DriverCases.h"
#include "KippwerkProcess.h"
#include "SettingsFileText.h"
#include "TargetWindow.h"

namespace e2e::steps {

// The menu's items of every day without its separators, top to bottom; the
// rules' items stand above them.
enum MenuItem { Aktiv, Sound, KeinAutostart, AutostartBenutzer, AutostartAlle, Beenden };

struct Place {
    std::wstring Dir;
    std::wstring Exe;
    std::wstring Ini;
};

// What a prepared case directory does with a settings file left there.
enum class SettingsFile { Removed, Kept };

// A case directory with a copy of the program and no Run values anywhere.
Place PrepareCase(const Setting& setting, const std::string& name,
                  SettingsFile file = SettingsFile::Removed);

void Choose(MenuItem item);
// Opens the menu and checks its marks as the screen shows them: "Aktiv" and
// "Sound" as given, and the one autostart item that carries the radio mark
// (the rules' lines above them are not looked at).
void ExpectMarks(bool aktiv, bool sound, MenuItem autostart);
// Opening and closing the menu: once it was open, every hotkey message sent
// before it has been handled, because the program takes its messages in order.
void Sync();

void ExpectExit(KippwerkProcess& program, const std::string& how, DWORD timeoutMs = 30000);
void ExitThroughMenu(KippwerkProcess& program);
// WM_CLOSE to the main window, as another program would send it.
void ExitByClose(KippwerkProcess& program);

// At least that many flips, the last one leaving the window topmost or not.
void ExpectFlips(const TargetWindow& target, int flips, bool topMost);
void ExpectFlipCount(const TargetWindow& target, int flips);

std::string Narrow(const std::wstring& text);
void ExpectToolTip(const std::wstring& expected);
// "Kippwerk - Aktiv" or "Kippwerk - Inaktiv" for a stored "Aktiv" of "1" or "0".
std::wstring ToolTipFor(const std::string& aktiv);

// The decoded text of the case's settings file, which must exist.
std::string SettingsText(const Place& place);
void ExpectStored(const Place& place, const Stored& wanted);

// The Run values of autostart mode 0, 1 or 2, pointing at the case's program.
void ExpectRunValues(const Place& place, int mode);

}  // namespace e2e::steps
