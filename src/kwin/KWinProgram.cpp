// The KWin way: the flip of a start switch, then the one tray program with
// KWin's script for the hotkey and the window state.

#include "KWinProgram.h"

#include <chrono>
#include <iostream>
#include <string>

#include "CommandLine.h"
#include "CompositorPress.h"
#include "InstanceLockName.h"
#include "KWinHotKeyPlatform.h"
#include "KWinOneShot.h"
#include "KWinScripting.h"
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
          HotKeys_(scripting, Folder_ / "kippwerk.js",
                   {kKippwerkService, kKippwerkPath, kKippwerkInterface}) {
        Service_.OnPress = [this](const std::string& name, bool hasWindow, bool above) {
            Press_.Begin(hasWindow, above);
            HotKeys_.Pressed(name);
            return std::string(Press_.Answer());
        };
        Service_.OnFlipped = [this](bool changed) { Press_.Flipped(changed); };
    }

    IWindowSystem& Windows() override { return Press_; }
    OwnHotKeyPlatform& HotKeys() override { return HotKeys_; }
    // Letters of the active layout are not known here: US key names only.
    IKeyboardLayouts& Layouts() override { return Layouts_; }
    // The folder is the Wayland display's own.
    std::filesystem::path LockFolder() override { return Folder_; }
    std::string LockName() override { return kInstanceLockName; }

    void Keeping() override {
        if (const auto error = Service_.Register())
            std::cerr << "kippwerk: KWin erreicht Kippwerk nicht: " << *error << "\n";
    }

    // KWin answers later: a shortcut it refuses is lost like a grab on X11.
    void Created(TKippF& form, std::function<void()>) override {
        HotKeys_.OnGrabLost = [&form](std::uint16_t) { form.HotKeyLost(); };
    }

    // The script and its shortcut go with the hotkey, once KWin has them
    // back; the bus name goes too, so that the next Kippwerk can take it.
    void ConfirmHotKeyGivenBack() override {
        HotKeys_.OnGrabLost = nullptr;
        if (!HotKeys_.Settle(kGiveBackTimeout))
            std::cerr << "kippwerk: KWin hat das Kippwerk-Skript nicht rechtzeitig entladen\n";
        Service_.Unregister();
    }

  private:
    std::filesystem::path Folder_;
    UsKeyboardLayouts Layouts_;
    CompositorPress Press_;
    KippwerkService Service_;
    KWinHotKeyPlatform HotKeys_;
};

}  // namespace

int RunKWinProgram(int argc, char* argv[]) {
    const StartSwitch startSwitch = ParseStartSwitch(argc > 1 ? argv[1] : "");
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
    return RunTrayProgram(toolkit, way);
}

}  // namespace kippwerk
