// The tray module's entry: the way that the session asks for, run through
// the one tray program.

#include "GnomeProgram.h"
#include "KWinProgram.h"
#include "ToolkitMessages.h"
#include "WayChoice.h"
#include "X11Program.h"

extern "C" __attribute__((visibility("default"))) int kippwerk_tray_main(int argc, char* argv[]) {
    using namespace kippwerk;
    KeepToolkitMessagesOffTheTerminal();
    switch (ChooseWay()) {
        case Way::KWin:
            return RunKWinProgram(argc, argv);
        case Way::Gnome:
            return RunGnomeProgram(argc, argv);
        case Way::X11:
            break;
    }
    return RunX11Program(argc, argv);
}
