// The GNOME way: the extension switched on, the flip of a start switch, then
// the one tray program with the extension for the hotkey, the window state and
// the windows that rules act on.

#include "GnomeProgram.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>
#include <QTimer>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <utility>

#include "CommandLine.h"
#include "CompositorPress.h"
#include "CompositorWindows.h"
#include "ExtensionGrabs.h"
#include "ExtensionStateWatch.h"
#include "GnomeExtensionSwitch.h"
#include "GnomeHotKeyPlatform.h"
#include "GnomeShellCalls.h"
#include "InstanceLockName.h"
#include "KippwerkService.h"
#include "OneFlip.h"
#include "SessionBusCall.h"
#include "Settings.h"
#include "ThemeSound.h"
#include "TrayProgram.h"
#include "UsKeyboardLayouts.h"
#include "WaylandRuntimeDir.h"

namespace kippwerk {
namespace {

// The Shell answers within milliseconds; a loaded session may take much longer.
constexpr auto kAnswerTimeout = std::chrono::seconds(5);
// At the end, the Shell is given this long to let the keys go.
constexpr auto kUngrabTimeout = std::chrono::seconds(2);

// Where the extension may yet run in this session: at once, or once the
// Shell reports it enabled.
bool ExtensionCanRun(GnomeExtensionOutcome outcome) {
    return GnomeExtensionRunsAfter(outcome, std::nullopt) != false;
}

// For the message that the extension is not installed: the folder of a
// program run from its CMake build, where the install command works.
std::optional<std::filesystem::path> BuildFolder() {
    const std::filesystem::path folder = QCoreApplication::applicationDirPath().toStdString();
    std::error_code error;
    if (std::filesystem::exists(folder / "CMakeCache.txt", error)) return folder;
    return std::nullopt;
}

class GnomeWay : public TrayWay {
  public:
    explicit GnomeWay(ThemeSound& sound)
        : Folder_(WaylandRuntimeDir()), Press_([&sound](BeepKind kind) { sound.Play(kind); }) {
        Switch_.OnOutcome = [this](GnomeExtensionOutcome outcome) { Apply(outcome); };
    }

    IWindowSystem& Windows() override { return Press_; }
    IRuledWindows* RuledWindows() override { return &Ruled_; }
    // The application window the extension reported active last: the Shell's
    // top bar and menus, the tray menu among them, leave it as it was.
    WindowHandle MenuForeground() override { return Ruled_.Active(); }
    void RedrawMenuHead(std::function<void()> redraw) override { RedrawHead_ = std::move(redraw); }
    OwnHotKeyPlatform& HotKeys() override { return HotKeys_; }
    // Letters of the active layout are not known here: US key names only.
    IKeyboardLayouts& Layouts() override { return Layouts_; }
    // The folder is the Wayland display's own.
    std::filesystem::path LockFolder() override { return Folder_; }
    std::string LockName() override { return kInstanceLockName; }
    // GNOME's AppIndicator extension shows no tooltips.
    bool TrayHostShowsTooltips() override { return false; }
    std::optional<std::string> NoTrayHostAdvice() override {
        return "GNOME zeigt das Symbol von Kippwerk erst mit der Erweiterung AppIndicator "
               "(Paket gnome-shell-extension-appindicator, in „Erweiterungen“ einschalten); "
               "der HotKey wirkt auch ohne Symbol.";
    }

    // A start switch's flip, before the tray program: through the running
    // Kippwerk where there is one (the extension asks whoever holds
    // Kippwerk's bus name), through this one otherwise.
    void FlipForStartSwitch(bool sound, std::function<void(BeepKind)> beep) {
        Switch_.Start();
        Switch_.AwaitOutcome(kAnswerTimeout);
        AwaitRuns(kAnswerTimeout);
        if (Switch_.Outcome() && GnomeExtensionRunsAfter(*Switch_.Outcome(), Reported_) != true) {
            std::cerr << "kippwerk: die GNOME-Erweiterung läuft nicht; nichts umgeschaltet\n";
            return;
        }
        TakeService();
        QObject calls;
        if (!Service_.OwnsName()) {
            // A running Kippwerk flips; this start only asks, and waits for the answer.
            QEventLoop wait;
            SendFlipNow(calls, [&wait](bool) { wait.quit(); });
            QTimer::singleShot(kAnswerTimeout, &wait, &QEventLoop::quit);
            wait.exec();
            return;
        }
        const auto ask = [&calls](std::function<void()> giveUp) {
            SendFlipNow(calls, [giveUp = std::move(giveUp)](bool asked) {
                if (!asked) giveUp();
            });
            return true;
        };
        if (FlipThroughHelper(Service_, sound, std::move(beep), ask, kAnswerTimeout) ==
            OneFlipResult::Unanswered)
            std::cerr << "kippwerk: die GNOME-Erweiterung hat nicht geantwortet; nichts "
                         "umgeschaltet\n";
    }

    void Keeping() override {
        Keeping_ = true;
        if (!Service_.OwnsName()) {
            Service_.Unregister();
            TakeService();
        }
        Service_.OnPress = [this](const std::string& name, bool hasWindow, bool above) {
            Press_.Begin(hasWindow, above, Ruled_.Active());
            // No name: another start's switch asks this Kippwerk for one flip.
            if (name.empty()) {
                if (Form_) ToggleTopMost(Press_, Form_->SoundEnabled);
            } else {
                HotKeys_.Pressed(name);
            }
            return std::string(Press_.Answer());
        };
        Service_.OnFlipped = [this](bool changed) { Press_.Flipped(changed); };
        // Reports before the main window exists are kept; its start applies the rules to them.
        Service_.Windows = &Ruled_;
        Service_.OnWindowReport = [this] {
            if (RedrawHead_) RedrawHead_();
        };
        Switch_.Start();
    }

    void Created(TKippF& form, std::function<void()>) override {
        Form_ = &form;
        HotKeys_.OnGrabLost = [&form](std::uint16_t, const std::string& why) {
            std::cerr << "kippwerk: " << why << "\n";
            form.HotKeyLost();
        };
        Ruled_.OnAppeared = [&form](WindowHandle window) { form.WindowAppeared(window); };
        Ruled_.OnActivated = [&form](WindowHandle window) { form.WindowActivated(window); };
        Ruled_.OnTitleChanged = [&form](WindowHandle window) { form.WindowTitleChanged(window); };
        Ruled_.OnClosed = [&form](WindowHandle window) { form.WindowClosed(window); };
        Ruled_.OnAboveChanged = [&form](WindowHandle window, bool above) {
            form.WindowAboveChanged(window, above);
        };
        if (Switch_.Outcome()) Apply(*Switch_.Outcome());
    }

    // The keys are let go first, then the bus name, at which the extension
    // lets go of whatever is left, so that the next Kippwerk can take both.
    void ConfirmHotKeyGivenBack() override {
        // The form is done: reports that still come while the keys go are refused.
        Service_.Windows = nullptr;
        RedrawHead_ = nullptr;
        Ruled_.OnAppeared = Ruled_.OnActivated = Ruled_.OnClosed = nullptr;
        Ruled_.OnAboveChanged = nullptr;
        Ruled_.OnTitleChanged = nullptr;
        ExtensionGrabs::AwaitUngrabs(HotKeys_, kUngrabTimeout);
        Service_.Unregister();
    }

  private:
    // Waits in a loop of its own, at most `limit`, while the Shell has yet to
    // report the extension that it switched on enabled.
    void AwaitRuns(std::chrono::milliseconds limit) {
        if (!Switch_.Outcome() || GnomeExtensionRunsAfter(*Switch_.Outcome(), Reported_)) return;
        QEventLoop loop;
        Enabled_ = [&loop] { loop.quit(); };
        QTimer::singleShot(limit, &loop, &QEventLoop::quit);
        loop.exec();
        Enabled_ = nullptr;
    }

    // Asks the extension for one flip; `answered` learns whether it took the request.
    static void SendFlipNow(QObject& calls, std::function<void(bool asked)> answered) {
        SessionBusCallLater(ExtensionCall(QStringLiteral("FlipNow")), calls,
                            static_cast<int>(std::chrono::milliseconds(kAnswerTimeout).count()),
                            [answered = std::move(answered)](const QDBusMessage& reply) {
                                const bool asked = reply.type() == QDBusMessage::ReplyMessage;
                                if (!asked)
                                    std::cerr
                                        << "kippwerk: die GNOME-Erweiterung schaltet nicht um: "
                                        << reply.errorMessage().toStdString() << "\n";
                                answered(asked);
                            });
    }

    // Asks the extension to flip one of the windows it reported; the answer
    // is not waited for, the extension reports the state the window took.
    static void SendSetAbove(QObject& calls, const std::string& id, bool above) {
        SessionBusCallLater(
            ExtensionCall(QStringLiteral("SetAbove"), {QString::fromStdString(id), above}), calls,
            static_cast<int>(std::chrono::milliseconds(kAnswerTimeout).count()),
            [](const QDBusMessage& reply) {
                if (reply.type() != QDBusMessage::ReplyMessage)
                    std::cerr << "kippwerk: die GNOME-Erweiterung ändert das Fenster nicht: "
                              << reply.errorMessage().toStdString() << "\n";
                else if (!reply.arguments().value(0).toBool())
                    std::cerr << "kippwerk: die GNOME-Erweiterung konnte das Fenster nicht "
                                 "ändern (geschlossen oder verweigert)\n";
            });
    }

    void TakeService() {
        if (const auto error = Service_.Register(); error && Keeping_)
            std::cerr << "kippwerk: GNOME Shell erreicht Kippwerk nicht: " << *error << "\n";
    }

    // What the Shell said of the extension: the grabs go ahead or wait, and
    // the user is told what stands in the way, once.
    // The grabs wait while the Shell has yet to report the extension enabled.
    void Apply(GnomeExtensionOutcome outcome) {
        if (const auto runs = GnomeExtensionRunsAfter(outcome, Reported_); runs == true) {
            Runs_ = true;
            HotKeys_.ExtensionRuns();
        } else if (runs == false) {
            HotKeys_.ExtensionCannotRun();
        }
        if (!Keeping_ || !Form_ || Told_) return;
        Told_ = true;
        // A tray message goes to stderr as well; one that tells the
        // tooltip's line in full stands for it.
        const auto advice = outcome == GnomeExtensionOutcome::NotInstalled
                                ? GnomeExtensionInstallAdvice(BuildFolder())
                                : std::string();
        const auto message = GnomeExtensionMessage(outcome, advice);
        const auto line = Runs_ ? std::nullopt : GnomeExtensionHintLine(outcome);
        if (line)
            Form_->WayNotice(line, message);
        else if (message)
            Form_->Tell(*message, GnomeExtensionMessageKind(outcome));
    }

    std::filesystem::path Folder_;
    UsKeyboardLayouts Layouts_;
    CompositorPress Press_;
    // Owns the pending SetAbove calls: an answer after this has gone reaches no one.
    QObject SetAboveCalls_;
    CompositorWindows Ruled_{[this](const std::string& id, bool above) {
                                 SendSetAbove(SetAboveCalls_, id, above);
                                 return true;
                             },
                             Folder_};
    KippwerkService Service_;
    ExtensionGrabs Grabs_;
    GnomeHotKeyPlatform HotKeys_{Grabs_};
    // Switched off, the extension has taken the grabs with it: the tooltip
    // says so, and switched on again, it is asked for them anew.
    // Its report that it is enabled is the word that its object is on the
    // bus: the grabs go ahead then, never earlier.
    ExtensionStateWatch Watch_{[this](double state) {
        Reported_ = state;
        const auto runs = GnomeExtensionRunsIn(state);
        // What a stopped extension told no longer holds; switched on again,
        // it reports every window anew.
        if (runs && !*runs) Ruled_.Forget();
        if (!runs || !Switch_.Outcome() || !ExtensionCanRun(*Switch_.Outcome())) return;
        const bool ran = std::exchange(Runs_, *runs);
        if (*runs) {
            HotKeys_.ExtensionRuns();
            if (Enabled_) Enabled_();
        } else {
            HotKeys_.ExtensionStopped();
        }
        if (!Form_) return;
        // Not on yet since the start: what was told of it holds.
        if (!*runs && !ran)
            Form_->WayNotice(GnomeExtensionHintLine(*Switch_.Outcome()));
        else
            Form_->WayNotice(*runs ? std::nullopt
                                   : std::optional<std::string>(GnomeExtensionOffLine()));
    }};
    // The state the Shell reported last, from before the switch's outcome on.
    std::optional<double> Reported_;
    // On since the outcome: the tooltip's line is gone, and a stop is told.
    bool Runs_ = false;
    // A start switch's wait for the report that the extension is enabled.
    std::function<void()> Enabled_;
    GnomeExtensionSwitch Switch_;
    TKippF* Form_ = nullptr;
    // Draws the tray menu's rules' items anew, so that a tray host that shows
    // the menu as it was laid out finds them current.
    std::function<void()> RedrawHead_;
    bool Keeping_ = false;
    bool Told_ = false;
};

}  // namespace

int RunGnomeProgram(int argc, char* argv[]) {
    const StartSwitch startSwitch = ParseStartSwitch(argc > 1 ? argv[1] : "");
    TrayToolkit toolkit;
    // The Shell is reached over the session bus, which needs the toolkit first.
    toolkit.Start(argc, argv);
    ThemeSound sound(TellUnplayedSound);
    GnomeWay way(sound);

    if (startSwitch != StartSwitch::None)
        way.FlipForStartSwitch(LoadSoundSetting(toolkit.SettingsFile),
                               [&sound](BeepKind kind) { sound.Play(kind); });
    if (startSwitch == StartSwitch::KippSetAndTerminate) toolkit.Application.Terminate();

    return RunTrayProgram(toolkit, way);
}

}  // namespace kippwerk
