// The X11 tray program: the flip of a start switch, the single-instance lock,
// the main window and the event loop.

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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
#include "PosixDisk.h"
#include "QtMessageLoop.h"
#include "QtTimer.h"
#include "ReadyReport.h"
#include "RetryInterval.h"
#include "SessionEnd.h"
#include "Settings.h"
#include "SoundPlayer.h"
#include "TopMost.h"
#include "TrayIcon.h"
#include "Ways.h"
#include "X11OneShot.h"
#include "XConnection.h"
#include "XEventPump.h"
#include "XHotKeyPlatform.h"
#include "XKeyboardLayouts.h"
#include "XWindowSystem.h"
#include "XdgAutostart.h"
#include "XdgPaths.h"

namespace kippwerk {
namespace {

// The display that the connection was made to, as the environment names it.
std::string DisplayName() {
    const char* display = std::getenv("DISPLAY");
    return display ? display : "";
}

int Run(int argc, char* argv[]) {
    // Taken before Qt removes its own options from the arguments.
    const std::string argument1 = argc > 1 ? argv[1] : "";
    const StartSwitch startSwitch = ParseStartSwitch(argument1);
    if (startSwitch == StartSwitch::KippSetAndTerminate) return RunX11OneShot();

    PosixDisk disk;
    // Read once for the whole start: by the switch's flip, then by the main window.
    IniFileStore settingsFile(SettingsPath(kApplicationTitle), disk);

    // The switch's flip comes before any window and before the lock, and needs
    // nothing of the toolkit: a one-shot start ends without starting it.
    XConnection x;
    if (!DisplayOpens(x)) return 1;
    SoundPlayer sound(x);
    XWindowSystem windows(x, sound);
    if (startSwitch == StartSwitch::KippSet) FlipForStartSwitch(windows, settingsFile);

    QApplication qtApplication(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setApplicationName(QStringLiteral("kippwerk"));
    QtTimer watchTimer;
    watchTimer.OnTimer = [&windows] { windows.PollPending(); };
    windows.AttachPollTimer(watchTimer);

    XKeyboardLayouts layouts(x);
    THotKeyText hotKeyText(layouts);
    hotKeyText.Startup();

    QtMessageLoop loop;
    TApplication application(loop);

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
    XdgAutostartStore autostart(disk);
    QtTimer retryTimer;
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
        .RetryTimer1 = retryTimer,
        .CharacterKey =
            [&layouts](char32_t character) { return layouts.KeyOfCharacter(character); },
        .RetryInterval = RetryIntervalFromTestHook(std::getenv(kRetryIntervalVariable)),
    });
    retryTimer.OnTimer = [&form] { form.RetryTimer1Timer(); };
    hotKeys.OnGrabLost = [&form](std::uint16_t) { form.HotKeyLost(); };
    hotKeys.OnKeyboardChanged = [&form, &hotKeyText] {
        // The modifiers' names ("Strg" or "Ctrl") are learnt anew from the new layout.
        hotKeyText.Finish();
        hotKeyText.Startup();
        form.KeyboardLayoutChanged();
    };
    tray.Attach(form);
    form.FormCreate();

    XEventPump events(x, [&hotKeys, &trace](const xcb_generic_event_t& event) {
        trace.EventReceived(event);
        hotKeys.HandleEvent(event);
    });
    SessionEnd sessionEnd(qtApplication, application, form);

    application.Run();
    form.FormDestroy();
    // The lock goes only once the server has taken the hotkey back, so that the
    // next instance on this display finds it free.
    x.Sync();
    instanceLock.Release();
    hotKeyText.Finish();
    return 0;
}

}  // namespace

int RunX11Program(int argc, char* argv[]) {
    return Run(argc, argv);
}

}  // namespace kippwerk
