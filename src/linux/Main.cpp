// The Linux program's entry: in a Plasma Wayland session the compositor
// itself keeps windows above, so the KWin way; everywhere else the X11 way.

#include "KWinProgram.h"
#include "KWinScripting.h"
#include "Ways.h"

int main(int argc, char* argv[]) {
    // An error that escapes the start-up ends the program with code 1.
    try {
        if (kippwerk::KWinWaylandSession()) return kippwerk::RunKWinProgram(argc, argv);
        return kippwerk::RunX11Program(argc, argv);
    } catch (...) {
        return 1;
    }
}
