// The tray module's entry: in a Plasma Wayland session the compositor itself
// keeps windows above, so the KWin way; everywhere else the X11 way.

#include "KWinProgram.h"
#include "KWinScripting.h"
#include "ToolkitMessages.h"
#include "Ways.h"

extern "C" __attribute__((visibility("default"))) int kippwerk_tray_main(int argc, char* argv[]) {
    kippwerk::KeepToolkitMessagesOffTheTerminal();
    if (kippwerk::KWinWaylandSession()) return kippwerk::RunKWinProgram(argc, argv);
    return kippwerk::RunX11Program(argc, argv);
}
