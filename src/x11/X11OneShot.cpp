#include "X11OneShot.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "Application.h"
#include "IniFileStore.h"
#include "PosixDisk.h"
#include "Settings.h"
#include "ThemeSound.h"
#include "TopMost.h"
#include "XBell.h"
#include "XdgPaths.h"

namespace kippwerk {
namespace {

// A sound theme's event lasts a second or two; a stuck sound system must not
// keep a one-shot start alive.
constexpr std::chrono::seconds kOneShotSoundLimit{5};

}  // namespace

bool DisplayOpens(const XConnection& x) {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') {
        std::fputs("kippwerk: kein X-Display (DISPLAY ist nicht gesetzt)\n", stderr);
        return false;
    }
    if (!x.Valid())
        std::fprintf(stderr, "kippwerk: das X-Display „%s“ lässt sich nicht öffnen\n", display);
    return x.Valid();
}

void FlipForStartSwitch(XWindowSystem& windows, IProfileStore& settingsFile) {
    ToggleTopMost(windows, LoadSoundSetting(settingsFile));
    // The sound waits for the window manager's answer; this start may end at once.
    windows.FinishPending();
}

int RunX11OneShot() {
    PosixDisk disk;
    IniFileStore settingsFile(SettingsPath(kApplicationTitle), disk);
    XConnection x;
    if (!DisplayOpens(x)) return 1;
    ThemeSound sound(BellStandIn(x));
    XWindowSystem windows(x, sound);
    FlipForStartSwitch(windows, settingsFile);
    sound.WaitUntilPlayed(kOneShotSoundLimit);
    // The last requests must reach the server before the connection closes.
    x.Sync();
    return 0;
}

}  // namespace kippwerk
