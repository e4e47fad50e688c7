#pragma once
// The Linux program in a GNOME Wayland session: the hotkey and the flip
// through Kippwerk's GNOME Shell extension, the rest as in the X11 program.

namespace kippwerk {

int RunGnomeProgram(int argc, char* argv[]);

}  // namespace kippwerk
