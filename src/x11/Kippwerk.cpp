// The program entry: the one-shot flip of a start switch, the single-instance
// lock, the main window and the event loop.

#include <QApplication>
#include <QSessionManager>
#include <cstdlib>
#include <string>

#include "Application.h"
#include "CommandLine.h"
#include "DesktopEntry.h"
#include "HotKeyManager.h"
#include "HotKeyText.h"
#include "IniFileStore.h"
#include "InstanceLock.h"
#include "InstanceLockName.h"
#include "KippForm.h"
#include "LatencyTrace.h"
#include "QtMessageLoop.h"
#include "QtTimer.h"
#include "ReadyReport.h"
#include "RetryInterval.h"
#include "Settings.h"
#include "SignalNotifier.h"
#include "SoundPlayer.h"
#include "TopMost.h"
#include "TrayIcon.h"
#include "XConnection.h"
#include "XHotKeyPlatform.h"
#include "XKeyboardLayouts.h"
#include "XWindowSystem.h"
#include "XdgAutostart.h"
#include "XdgPaths.h"

namespace kippwerk {
namespace {

std::unique_ptr<IProfileStore> OpenSettings(const std::string& title) {
    return std::make_unique<IniFileStore>(ConfigHome() / (title + ".ini"));
}

// The display that the connection was made to, as the environment names it.
std::string DisplayName() {
    const char* display = std::getenv("DISPLAY");
    return display ? display : "";
}

// The switch's flip sounds only when the settings file lets it.
bool SoundSetting() {
    TIniFile iniFile(OpenSettings(kApplicationTitle));
    return LoadSettings(iniFile).SoundEnabled;
}

int Run(int argc, char* argv[]) {
    // Taken before Qt removes its own options from the arguments.
    const std::string argument1 = argc > 1 ? argv[1] : "";

    QApplication qtApplication(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setApplicationName(QStringLiteral("kippwerk"));

    XConnection x;
    if (!x.Valid()) return 1;
    XKeyboardLayouts layouts(x);
    THotKeyText hotKeyText(layouts);
    hotKeyText.Startup();

    SoundPlayer sound(x);
    XWindowSystem windows(x, sound);
    QtMessageLoop loop;
    TApplication application(loop);

    const StartSwitch startSwitch = ParseStartSwitch(argument1);
    if (startSwitch != StartSwitch::None) ToggleTopMost(windows, SoundSetting());
    if (startSwitch == StartSwitch::KippSetAndTerminate) application.Terminate();

    // One instance per display: the same user may run a second X server (VNC, nested).
    InstanceLock instanceLock(RuntimeDir(), InstanceLockName(DisplayName()));
    if (instanceLock.AlreadyRunning()) application.Terminate();

    application.Title = kApplicationTitle;
    application.ShowMainForm = false;

    XHotKeyPlatform hotKeys(x);
    THotKeyManager hotKeyManager(hotKeys);
    hotKeys.OnMessage = [&hotKeyManager](TMessage& message) {
        hotKeyManager.WindowProcedure(message);
    };
    LatencyTrace trace;
    TracedWindowSystem tracedWindows(windows, trace);
    TrayIcon tray;
    ReadyReport readyReport(x.Root());
    XdgAutostartStore autostart;
    QtTimer retryTimer;
    TKippF form(KippFormPlatform{
        .Application = application,
        .HotKeyManager1 = hotKeyManager,
        .CoolTrayIcon1 = tray,
        .Windows = tracedWindows,
        .Autostart = autostart,
        .OpenSettings = OpenSettings,
        .AutostartCommand = [] { return DesktopEntryExec(ExecutablePath()); },
        .LocalizedHotKeyText =
            [&hotKeyText](std::uint32_t code) { return hotKeyText.FormatHotKeyCode(code, true); },
        .RetryTimer1 = retryTimer,
        .CharacterKey =
            [&layouts](char32_t character) { return layouts.KeyOfCharacter(character); },
        .RetryInterval = RetryIntervalFromTestHook(std::getenv(kRetryIntervalVariable)),
    });
    retryTimer.OnTimer = [&form] { form.RetryTimer1Timer(); };
    hotKeys.OnGrabLost = [&form](std::uint16_t) { form.HotKeyLost(); };
    tray.Attach(form);
    form.FormCreate();

    x.StartEvents([&hotKeys, &trace](const xcb_generic_event_t& event) {
        trace.EventReceived(event);
        hotKeys.HandleEvent(event);
    });
    // The end of the session, and a request to end, close as the exit item does.
    const auto close = [&] {
        if (!application.TerminateRequested()) form.Close();
    };
    SignalNotifier signalNotifier(close);
    QObject::connect(&qtApplication, &QGuiApplication::commitDataRequest,
                     [&form](QSessionManager&) { form.FormQueryEndSession(); });
    QObject::connect(&qtApplication, &QCoreApplication::aboutToQuit, close);

    application.Run();
    form.FormDestroy();
    // The lock goes only once the server has taken the hotkey back, so that the
    // next instance on this display finds it free.
    XcbPtr<xcb_get_input_focus_reply_t> sync(
        xcb_get_input_focus_reply(x.Get(), xcb_get_input_focus(x.Get()), nullptr));
    instanceLock.Release();
    hotKeyText.Finish();
    return 0;
}

}  // namespace
}  // namespace kippwerk

int main(int argc, char* argv[]) {
    // An error that escapes the start-up ends the program with code 1.
    try {
        return kippwerk::Run(argc, argv);
    } catch (...) {
        return 1;
    }
}
