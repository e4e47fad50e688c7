#pragma once
// The Linux program's X11 way: key grab, window state, key names and the bell
// through the X server.

namespace kippwerk {

int RunX11Program(int argc, char* argv[]);

}  // namespace kippwerk
