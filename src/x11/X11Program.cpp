// The X11 way: the flip of a start switch, then the one tray program with the
// X server's window state, key grab and keyboard layouts.

#include "X11Program.h"

#include <cstdlib>
#include <optional>
#include <string>

#include "CommandLine.h"
#include "InstanceLockName.h"
#include "LatencyTrace.h"
#include "QtTimer.h"
#include "ReadyReport.h"
#include "ThemeSound.h"
#include "TrayProgram.h"
#include "X11OneShot.h"
#include "XBell.h"
#include "XConnection.h"
#include "XEventPump.h"
#include "XHotKeyPlatform.h"
#include "XKeyboardLayouts.h"
#include "XRuledWindows.h"
#include "XWindowSystem.h"
#include "XdgPaths.h"

namespace kippwerk {
namespace {

// The display that the connection was made to, as the environment names it.
std::string DisplayName() {
    const char* display = std::getenv("DISPLAY");
    return display ? display : "";
}

class X11Way : public TrayWay {
  public:
    X11Way(XConnection& x, XWindowSystem& windows)
        : X_(x),
          Layouts_(x),
          HotKeys_(x),
          Traced_(windows, Trace_),
          Ready_(x.Root()),
          Ruled_(x, windows) {
        WatchTimer_.OnTimer = [&windows] { windows.PollPending(); };
        windows.AttachPollTimer(WatchTimer_);
    }

    IWindowSystem& Windows() override { return Traced_; }
    OwnHotKeyPlatform& HotKeys() override { return HotKeys_; }
    IKeyboardLayouts& Layouts() override { return Layouts_; }
    std::optional<std::uint32_t> KeyOfCharacter(char32_t character) override {
        return Layouts_.KeyOfCharacter(character);
    }
    // The same user may run a second X server (VNC, nested).
    std::filesystem::path LockFolder() override { return RuntimeDir(); }
    std::string LockName() override { return InstanceLockName(DisplayName()); }
    IRuledWindows* RuledWindows() override { return &Ruled_; }
    void RedrawMenuHead(std::function<void()> redraw) override {
        Ruled_.OnChanged = std::move(redraw);
    }

    void Created(TKippF& form, std::function<void()> layoutChanged) override {
        HotKeys_.OnGrabLost = [&form](std::uint16_t) { form.HotKeyLost(); };
        HotKeys_.OnKeyboardChanged = std::move(layoutChanged);
        Ruled_.OnAppeared = [&form](WindowHandle window) { form.WindowAppeared(window); };
        Ruled_.OnActivated = [&form](WindowHandle window) { form.WindowActivated(window); };
        Ruled_.OnTitleChanged = [&form](WindowHandle window) { form.WindowTitleChanged(window); };
        Ruled_.OnClosed = [&form](WindowHandle window) { form.WindowClosed(window); };
        Ruled_.OnAboveChanged = [&form](WindowHandle window, bool above) {
            form.WindowAboveChanged(window, above);
        };
        Ruled_.Watch();
        Events_.emplace(X_, [this](const xcb_generic_event_t& event) {
            Trace_.EventReceived(event);
            HotKeys_.HandleEvent(event);
            Ruled_.HandleEvent(event);
        });
    }

    // The server has taken the grabs back once it answered a request made after them.
    void ConfirmHotKeyGivenBack() override {
        Ruled_.OnChanged = nullptr;
        X_.Sync();
    }

  private:
    XConnection& X_;
    QtTimer WatchTimer_;
    XKeyboardLayouts Layouts_;
    XHotKeyPlatform HotKeys_;
    LatencyTrace Trace_;
    TracedWindowSystem Traced_;
    ReadyReport Ready_;
    XRuledWindows Ruled_;
    std::optional<XEventPump> Events_;
};

}  // namespace

int RunX11Program(int argc, char* argv[]) {
    // Taken before the toolkit removes its own options from the arguments.
    const StartSwitch startSwitch = ParseStartSwitch(argc > 1 ? argv[1] : "");
    if (startSwitch == StartSwitch::KippSetAndTerminate) return RunX11OneShot();

    TrayToolkit toolkit;
    // The switch's flip comes before any window and before the lock, and needs
    // nothing of the toolkit.
    XConnection x;
    if (!DisplayOpens(x)) return 1;
    ThemeSound sound(BellStandIn(x));
    XWindowSystem windows(x, sound);
    if (startSwitch == StartSwitch::KippSet) FlipForStartSwitch(windows, toolkit.SettingsFile);

    toolkit.Start(argc, argv);
    X11Way way(x, windows);
    return RunTrayProgram(toolkit, way);
}

}  // namespace kippwerk
