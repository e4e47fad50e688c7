// The KWin way: the flip of a start switch, then the one tray program with
// KWin's script for the hotkey and the window state.

#include "KWinProgram.h"

#include <chrono>
#include <iostream>
#include <string>

#include "CommandLine.h"
#include "CompositorPress.h"
#include "CompositorWindows.h"
#include "InstanceLockName.h"
#include "KWinHotKeyPlatform.h"
#include "KWinOneShot.h"
#include "KWinRestartWatch.h"
#include "KWinScripting.h"
#include "KWinWindowScripts.h"
#include "KippwerkService.h"
#include "Settings.h"
#include "ThemeSound.h"
#include "TrayProgram.h"
#include "UsKeyboardLayouts.h"
#include "WaylandRuntimeDir.h"

namespace kippwerk {
namespace {

constexpr std::chrono::seconds kGiveBackTimeout{5};

class KWinWay : public TrayWay {
  public:
    KWinWay(KWinScripting& scripting, ThemeSound& sound, std::filesystem::path folder)
        : Folder_(std::move(folder)),
          Press_([&sound](BeepKind kind) { sound.Play(kind); }),
          Ruled_([this](const std::string& id, bool above) { return Scripts_.Send(id, above); },
                 Folder_),
          HotKeys_(scripting, Folder_ / "kippwerk.js",
                   {kKippwerkService, kKippwerkPath, kKippwerkInterface}),
          Scripts_(scripting, Folder_, {kKippwerkService, kKippwerkPath, kKippwerkInterface}) {
        Service_.Windows = &Ruled_;
        Service_.OnPress = [this](const std::string& name, bool hasWindow, bool above) {
            // The window the script reported active last is the one it flips.
            Press_.Begin(hasWindow, above, Ruled_.Active());
            HotKeys_.Pressed(name);
            return std::string(Press_.Answer());
        };
        Service_.OnFlipped = [this](bool changed) { Press_.Flipped(changed); };
        Service_.OnWindowReport = [this] {
            if (RedrawHead_) RedrawHead_();
        };
    }

    // A KWin that went took its windows along; the one that comes gets the scripts anew.
    void KWinGone() { Ruled_.Forget(); }
    void KWinBack() {
        Scripts_.KWinRestarted();
        HotKeys_.KWinRestarted();
    }

    IWindowSystem& Windows() override { return Press_; }
    OwnHotKeyPlatform& HotKeys() override { return HotKeys_; }
    // Letters of the active layout are not known here: US key names only.
    IKeyboardLayouts& Layouts() override { return Layouts_; }
    // The folder is the Wayland display's own.
    std::filesystem::path LockFolder() override { return Folder_; }
    std::string LockName() override { return kInstanceLockName; }
    // The windows as KWin's script reports them; their programs by resource class.
    IRuledWindows* RuledWindows() override { return &Ruled_; }
    WindowHandle MenuForeground() override { return Ruled_.Active(); }
    void RedrawMenuHead(std::function<void()> redraw) override { RedrawHead_ = std::move(redraw); }

    // The windows' script comes first, before the hotkey's: it stays while the
    // hotkey's is loaded anew, and KWin takes scripts out best in the reverse order.
    void Keeping() override {
        if (const auto error = Service_.Register()) {
            std::cerr << "kippwerk: KWin erreicht Kippwerk nicht: " << *error << "\n";
            return;
        }
        Scripts_.Start();
    }

    // KWin answers later: a shortcut it refuses is lost like a grab on X11.
    // The windows' reports reach the form once the loop runs.
    void Created(TKippF& form, std::function<void()>) override {
        HotKeys_.OnGrabLost = [&form](std::uint16_t) { form.HotKeyLost(); };
        Ruled_.OnAppeared = [&form](WindowHandle window) { form.WindowAppeared(window); };
        Ruled_.OnActivated = [&form](WindowHandle window) { form.WindowActivated(window); };
        Ruled_.OnTitleChanged = [&form](WindowHandle window) { form.WindowTitleChanged(window); };
        Ruled_.OnClosed = [&form](WindowHandle window) { form.WindowClosed(window); };
        Ruled_.OnAboveChanged = [&form](WindowHandle window, bool above) {
            form.WindowAboveChanged(window, above);
        };
    }

    // The script and its shortcut go with the hotkey, once KWin has them
    // back; the bus name goes too, so that the next Kippwerk can take it.
    void ConfirmHotKeyGivenBack() override {
        // The form is done: reports that still come are refused.
        Service_.Windows = nullptr;
        RedrawHead_ = nullptr;
        Ruled_.OnAppeared = Ruled_.OnActivated = Ruled_.OnClosed = nullptr;
        Ruled_.OnAboveChanged = nullptr;
        Ruled_.OnTitleChanged = nullptr;
        if (!Scripts_.Stop(kGiveBackTimeout))
            std::cerr
                << "kippwerk: KWin hat das Skript für die Fenster nicht rechtzeitig entladen\n";
        HotKeys_.OnGrabLost = nullptr;
        if (!HotKeys_.Settle(kGiveBackTimeout))
            std::cerr << "kippwerk: KWin hat das Kippwerk-Skript nicht rechtzeitig entladen\n";
        Service_.Unregister();
    }

  private:
    std::filesystem::path Folder_;
    UsKeyboardLayouts Layouts_;
    CompositorPress Press_;
    // Before the service, which reports to it while anything runs the loop.
    CompositorWindows Ruled_;
    KippwerkService Service_;
    KWinHotKeyPlatform HotKeys_;
    KWinWindowScripts Scripts_;
    std::function<void()> RedrawHead_;
};

}  // namespace

int RunKWinProgram(int argc, char* argv[]) {
    const StartSwitch startSwitch = ParseStartSwitch(argc > 1 ? argv[1] : "");
    // A restarted KWin keeps the Wayland socket (its wrapper holds it): the
    // toolkit connects to it again where it can, rather than ending the program.
    qputenv("QT_WAYLAND_RECONNECT", "1");
    TrayToolkit toolkit;
    // KWin is reached over the session bus, which needs the toolkit first.
    toolkit.Start(argc, argv);
    KWinScripting scripting;
    ThemeSound sound(TellUnplayedSound);
    const auto folder = WaylandRuntimeDir();

    if (startSwitch != StartSwitch::None)
        FlipOnce(scripting, folder, LoadSoundSetting(toolkit.SettingsFile),
                 [&sound](BeepKind kind) { sound.Play(kind); });
    if (startSwitch == StartSwitch::KippSetAndTerminate) toolkit.Application.Terminate();

    KWinWay way(scripting, sound, folder);
    KWinRestartWatch restarts([&way] { way.KWinGone(); }, [&way] { way.KWinBack(); });
    return RunTrayProgram(toolkit, way);
}

}  // namespace kippwerk
