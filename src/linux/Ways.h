#pragma once
// The Linux program's two ways; the entry chooses one at start.

namespace kippwerk {

// The X11 program: key grab and window state through the X server.
int RunX11Program(int argc, char* argv[]);

}  // namespace kippwerk
