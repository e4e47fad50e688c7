/*
 * Sorts arguments by exact, case-sensitive comparison and builds the German texts for the
 * terminal. The functions only return values; printing is left to the caller.
 */
#include "Usage.h"

#include "CommandLine.h"

#include "Version.h"

namespace kippwerk {

InfoSwitch ParseInfoSwitch(const std::string& argument1) {
    if (argument1 == "--help" || argument1 == "-h") return InfoSwitch::Help;
    if (argument1 == "--version") return InfoSwitch::Version;
    return InfoSwitch::None;
}

// Both parsers are asked first, so a switch added to either one is no longer named here as
// unknown. For example, --hlep matches neither and yields a line, while --help yields nothing.
std::optional<std::string> UnknownOptionLine(const std::string& argument) {
    if (argument.empty() || ParseInfoSwitch(argument) != InfoSwitch::None ||
        ParseStartSwitch(argument) != StartSwitch::None)
        return std::nullopt;
    return "kippwerk: unbekannte Option \u201E" + argument + "\u201C, siehe --help\n";
}

// The path is inserted as it is given, so the caller decides which settings file the help names.
std::string UsageText(const std::string& settingsFile) {
    return "Aufruf: kippwerk [/KippSet | /KippSetAndTerminate | --help | --version]\n"
           "\n"
           "Kippwerk lebt im Benachrichtigungsbereich und schaltet mit Strg+Alt+T das aktive\n"
           "Fenster in den Vordergrund (immer oben) und wieder zurück.\n"
           "\n"
           "  /KippSet              das aktive Fenster einmal umschalten, dann weiterlaufen\n"
           "  /KippSetAndTerminate  das aktive Fenster einmal umschalten, dann enden\n"
           "  -h, --help            diese Hilfe zeigen\n"
           "  --version             die Version zeigen\n"
           "\n"
           "Einstellungen: " +
           settingsFile +
           ", Abschnitt [General].\n"
           "Eine andere Tastenkombination wählt dort eine Zeile wie HotKey=Ctrl+Alt+Y.\n";
}

std::string VersionText() {
    return std::string("kippwerk ") + kVersion + "\n";
}

}  // namespace kippwerk
