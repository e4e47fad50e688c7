// The Linux program's entry. It links nothing of the toolkit: the terminal's
// questions and a one-shot flip on X11 are answered here; everything else runs
// in the tray module, which is loaded only then.

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "CommandLine.h"
#include "TrayModule.h"
#include "Usage.h"
#include "WayChoice.h"
#include "X11OneShot.h"
#include "XdgPaths.h"

int main(int argc, char* argv[]) {
    // The terminal's questions are answered on every desktop, with no display.
    const std::string argument1 = argc > 1 ? argv[1] : "";
    switch (kippwerk::ParseInfoSwitch(argument1)) {
        case kippwerk::InfoSwitch::Help:
            std::fputs(
                kippwerk::UsageText((kippwerk::ConfigHome() / "Kippwerk.ini").string()).c_str(),
                stdout);
            return 0;
        case kippwerk::InfoSwitch::Version:
            std::fputs(kippwerk::VersionText().c_str(), stdout);
            return 0;
        case kippwerk::InfoSwitch::None:
            break;
    }
    // Anything else is a normal start; a mistyped switch is named once.
    for (int i = 1; i < argc; ++i)
        if (const auto line = kippwerk::UnknownOptionLine(argv[i]))
            std::fputs(line->c_str(), stderr);
    // An error that escapes ends the program with code 1 and one line.
    try {
        if (kippwerk::ParseStartSwitch(argument1) == kippwerk::StartSwitch::KippSetAndTerminate &&
            // A Wayland session's one-shot may go through its compositor: the
            // tray module can tell.
            !kippwerk::WaylandSession())
            return kippwerk::RunX11OneShot();
        return kippwerk::RunTrayModule(argc, argv);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "kippwerk: %s\n", error.what());
    } catch (...) {
        std::fputs("kippwerk: unbekannter Fehler\n", stderr);
    }
    return 1;
}
