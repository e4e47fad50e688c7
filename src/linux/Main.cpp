// The Linux program's entry: in a Plasma Wayland session the compositor
// itself keeps windows above, so the KWin way; everywhere else the X11 way.

#include <cstdio>
#include <exception>
#include <string>

#include "KWinProgram.h"
#include "KWinScripting.h"
#include "Usage.h"
#include "Ways.h"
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
    // An error that escapes ends the program with code 1 and one line.
    try {
        if (kippwerk::KWinWaylandSession()) return kippwerk::RunKWinProgram(argc, argv);
        return kippwerk::RunX11Program(argc, argv);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "kippwerk: %s\n", error.what());
    } catch (...) {
        std::fputs("kippwerk: unbekannter Fehler\n", stderr);
    }
    return 1;
}
