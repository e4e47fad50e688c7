// The program entry: the one-shot flip of a start switch, the single-instance
// lock, the main window and the event loop.

#include <QApplication>
#include <QSessionManager>
#include <cstdio>
#include <cstdlib>
#include <exception>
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
#include "QtMessageLoop.h"
#include "ReadyReport.h"
#include "Settings.h"
#include "SignalNotifier.h"
#include "SoundPlayer.h"
#include "TopMost.h"
#include "TrayIcon.h"
#include "Usage.h"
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

// The switch's flip sounds only when the settings file lets it.
bool SoundSetting() {
    TIniFile iniFile(OpenSettings(kApplicationTitle));
    return LoadSettings(iniFile).SoundEnabled;
}

std::filesystem::path SettingsFile() {
    return ConfigHome() / (std::string(kApplicationTitle) + ".ini");
}

// Qt ends the process with an abort when it cannot open the display: it is
// tried first, so that the user gets one line and exit code 1 instead.
bool DisplayOpens() {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        std::fputs("kippwerk: kein X-Display (DISPLAY ist nicht gesetzt)\n", stderr);
        return false;
    }
    xcb_connection_t* connection = xcb_connect(display, nullptr);
    const bool opens = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    if (!opens)
        std::fprintf(stderr, "kippwerk: das X-Display „%s“ lässt sich nicht öffnen\n", display);
    return opens;
}

int Run(int argc, char* argv[]) {
    // Taken before Qt removes its own options from the arguments.
    const std::string argument1 = argc > 1 ? argv[1] : "";

    switch (ParseInfoSwitch(argument1)) {
        case InfoSwitch::Help:
            std::fputs(UsageText(SettingsFile().string()).c_str(), stdout);
            return 0;
        case InfoSwitch::Version:
            std::fputs(VersionText().c_str(), stdout);
            return 0;
        case InfoSwitch::None:
            break;
    }
    if (!DisplayOpens()) return 1;

    QApplication qtApplication(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setApplicationName(QStringLiteral("kippwerk"));

    XConnection x;
    if (!x.Valid()) {
        std::fputs("kippwerk: das X-Display bietet nicht, was Kippwerk braucht\n", stderr);
        return 1;
    }
    XKeyboardLayouts layouts(x);
    THotKeyText hotKeyText(layouts);
    hotKeyText.Startup();

    SoundPlayer sound(x);
    XWindowSystem windows(x, sound);
    QtMessageLoop loop;
    TApplication application(loop);

    const StartSwitch startSwitch = ParseStartSwitch(argument1);
    if (startSwitch != StartSwitch::None) {
        ToggleTopMost(windows, SoundSetting());
        // The sound waits for the window manager's answer; this start may end at once.
        windows.FinishPending();
    }
    if (startSwitch == StartSwitch::KippSetAndTerminate) application.Terminate();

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
    XdgAutostartStore autostart;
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
    // A save of the session saves the settings; the session's end comes as a
    // quit (aboutToQuit below). The autostart entry starts the program, so the
    // session manager need not.
    QObject::connect(&qtApplication, &QGuiApplication::commitDataRequest,
                     [&form](QSessionManager&) { form.SaveSettingsFile(); });
    QObject::connect(
        &qtApplication, &QGuiApplication::saveStateRequest,
        [](QSessionManager& manager) { manager.setRestartHint(QSessionManager::RestartNever); });
    QObject::connect(&qtApplication, &QCoreApplication::aboutToQuit, close);

    application.Run();
    instanceLock.Release();
    form.FormDestroy();
    hotKeyText.Finish();
    return 0;
}

}  // namespace
}  // namespace kippwerk

int main(int argc, char* argv[]) {
    // An error that escapes ends the program with code 1 and one line.
    try {
        return kippwerk::Run(argc, argv);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "kippwerk: %s\n", error.what());
    } catch (...) {
        std::fputs("kippwerk: unbekannter Fehler\n", stderr);
    }
    return 1;
}
