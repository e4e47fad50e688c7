#pragma once
// The Linux program in a Plasma Wayland session: the hotkey and the flip
// through a KWin script, the rest as in the X11 program.

namespace kippwerk {

int RunKWinProgram(int argc, char* argv[]);

}  // namespace kippwerk
