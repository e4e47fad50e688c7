// The program entry: the flip of a start switch (and the end of a one-shot
// start), the single-instance lock, the main window and the event loop.

#include <QApplication>
#include <QSessionManager>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "Application.h"
#include "CommandLine.h"
#include "DesktopEntry.h"
#include "HotKeyManager.h"
#include "HotKeyText.h"
#include "IniFileStore.h"
#include "InstanceLock.h"
#include "KippForm.h"
#include "LatencyTrace.h"
#include "PosixDisk.h"
#include "QtMessageLoop.h"
#include "ReadyReport.h"
#include "Settings.h"
#include "SignalNotifier.h"
#include "SoundPlayer.h"
#include "TopMost.h"
#include "TrayIcon.h"
#include "Ways.h"
#include "XConnection.h"
#include "XHotKeyPlatform.h"
#include "XKeyboardLayouts.h"
#include "XWindowSystem.h"
#include "XdgAutostart.h"
#include "XdgPaths.h"

namespace kippwerk {
namespace {

// A sound theme's event lasts a second or two; a stuck sound system must not
// keep a one-shot start alive.
constexpr std::chrono::seconds kOneShotSoundLimit{5};

std::filesystem::path SettingsPath(const std::string& title) {
    return ConfigHome() / (title + ".ini");
}

// The switch's flip sounds only when the settings file lets it.
bool SoundSetting(IProfileStore& settingsFile) {
    TIniFile iniFile(std::make_unique<BorrowedProfileStore>(settingsFile));
    return LoadSettings(iniFile).SoundEnabled;
}

int Run(int argc, char* argv[]) {
    // Taken before Qt removes its own options from the arguments.
    const std::string argument1 = argc > 1 ? argv[1] : "";
    const StartSwitch startSwitch = ParseStartSwitch(argument1);

    PosixDisk disk;
    // Read once for the whole start: by the switch's flip, then by the main window.
    IniFileStore settingsFile(SettingsPath(kApplicationTitle), disk);

    // The switch's flip comes before any window and before the lock, and needs
    // nothing of the toolkit: a one-shot start ends without starting it.
    XConnection x;
    if (!x.Valid()) {
        std::fputs("kippwerk: keine Verbindung zum X-Server (DISPLAY)\n", stderr);
        return 1;
    }
    SoundPlayer sound(x);
    XWindowSystem windows(x, sound);
    if (startSwitch != StartSwitch::None) ToggleTopMost(windows, SoundSetting(settingsFile));
    if (startSwitch == StartSwitch::KippSetAndTerminate) {
        sound.WaitUntilPlayed(kOneShotSoundLimit);
        x.Sync();
        return 0;
    }

    QApplication qtApplication(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setApplicationName(QStringLiteral("kippwerk"));

    XKeyboardLayouts layouts(x);
    THotKeyText hotKeyText(layouts);
    hotKeyText.Startup();

    QtMessageLoop loop;
    TApplication application(loop);

    InstanceLock instanceLock(RuntimeDir());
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
    XdgAutostartStore autostart(disk);
    TKippF form(KippFormPlatform{
        .Application = application,
        .HotKeyManager1 = hotKeyManager,
        .CoolTrayIcon1 = tray,
        .Windows = tracedWindows,
        .Autostart = autostart,
        .OpenSettings = [&](const std::string& title) -> std::unique_ptr<IProfileStore> {
            if (title == kApplicationTitle)
                return std::make_unique<BorrowedProfileStore>(settingsFile);
            return std::make_unique<IniFileStore>(SettingsPath(title), disk);
        },
        .AutostartCommand = [] { return DesktopEntryExec(ExecutablePath()); },
        .LocalizedHotKeyText =
            [&hotKeyText](std::uint32_t code) { return hotKeyText.FormatHotKeyCode(code, true); },
    });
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
    instanceLock.Release();
    form.FormDestroy();
    hotKeyText.Finish();
    return 0;
}

}  // namespace

int RunX11Program(int argc, char* argv[]) {
    return Run(argc, argv);
}

}  // namespace kippwerk
