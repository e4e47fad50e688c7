#pragma once
// The flip of a start switch, made before (or instead of) the tray program:
// it needs the X connection, the window state and the sound, nothing of the
// toolkit.

#include "IniFile.h"
#include "XConnection.h"
#include "XWindowSystem.h"

namespace kippwerk {

// True when the connection works; else one line on stderr says why.
bool DisplayOpens(const XConnection& x);

// Flips the foreground window, sounding as the settings file says, and waits
// for the window manager's answer.
void FlipForStartSwitch(XWindowSystem& windows, IProfileStore& settingsFile);

// The whole of a /KippSetAndTerminate start: the flip, its sound, the exit code.
int RunX11OneShot();

}  // namespace kippwerk
