#include "KWinProgram.h"

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "Application.h"
#include "CanberraSound.h"
#include "CommandLine.h"
#include "DesktopEntry.h"
#include "HotKeyManager.h"
#include "HotKeyText.h"
#include "IniFileStore.h"
#include "InstanceLock.h"
#include "InstanceLockName.h"
#include "KWinHotKeyPlatform.h"
#include "KWinOneShot.h"
#include "KWinPress.h"
#include "KWinScripting.h"
#include "KippForm.h"
#include "KippwerkService.h"
#include "PosixDisk.h"
#include "QtMessageLoop.h"
#include "QtTimer.h"
#include "RetryInterval.h"
#include "SessionEnd.h"
#include "Settings.h"
#include "TrayIcon.h"
#include "UsKeyboardLayouts.h"
#include "WaylandRuntimeDir.h"
#include "XdgAutostart.h"
#include "XdgPaths.h"

namespace kippwerk {

int RunKWinProgram(int argc, char* argv[]) {
    const std::string argument1 = argc > 1 ? argv[1] : "";
    PosixDisk disk;
    // Read once for the whole start: by the switch's flip, then by the main window.
    IniFileStore settingsFile(SettingsPath(kApplicationTitle), disk);

    QApplication qtApplication(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setApplicationName(QStringLiteral("kippwerk"));

    UsKeyboardLayouts layouts;
    THotKeyText hotKeyText(layouts);
    hotKeyText.Startup();

    KWinScripting scripting;
    CanberraSound sound;
    QtMessageLoop loop;
    TApplication application(loop);
    const auto lockDir = WaylandRuntimeDir();

    const StartSwitch startSwitch = ParseStartSwitch(argument1);
    if (startSwitch != StartSwitch::None)
        FlipOnce(scripting, lockDir, LoadSoundSetting(settingsFile),
                 [&sound](BeepKind kind) { sound.Play(kind); });
    if (startSwitch == StartSwitch::KippSetAndTerminate) application.Terminate();

    // The folder is the Wayland display's own.
    InstanceLock instanceLock(lockDir, kInstanceLockName);
    if (instanceLock.AlreadyRunning()) application.Terminate();

    application.Title = kApplicationTitle;
    application.ShowMainForm = false;

    KWinPress press([&sound](BeepKind kind) { sound.Play(kind); });
    KippwerkService service;
    if (!application.TerminateRequested()) {
        if (const auto error = service.Register())
            std::cerr << "kippwerk: KWin erreicht Kippwerk nicht: " << *error << "\n";
    }
    KWinHotKeyPlatform hotKeys(scripting, lockDir / "kippwerk.js",
                               {kKippwerkService, kKippwerkPath, kKippwerkInterface});
    THotKeyManager hotKeyManager(hotKeys);
    hotKeys.OnMessage = [&hotKeyManager](TMessage& message) {
        hotKeyManager.WindowProcedure(message);
    };
    service.OnPress = [&press, &hotKeys](const std::string& name, bool hasWindow, bool above) {
        press.Begin(hasWindow, above);
        hotKeys.Pressed(name);
        return std::string(press.Answer());
    };
    service.OnFlipped = [&press](bool changed) { press.Flipped(changed); };

    TrayIcon tray;
    XdgAutostartStore autostart(disk);
    QtTimer retryTimer;
    TKippF form(KippFormPlatform{
        .Application = application,
        .HotKeyManager1 = hotKeyManager,
        .CoolTrayIcon1 = tray,
        .Windows = press,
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
        // Letters of the active layout are not known here: US key names only.
        .CharacterKey = {},
        .RetryInterval = RetryIntervalFromTestHook(std::getenv(kRetryIntervalVariable)),
    });
    retryTimer.OnTimer = [&form] { form.RetryTimer1Timer(); };
    tray.Attach(form);
    form.FormCreate();

    SessionEnd sessionEnd(qtApplication, application, form);

    application.Run();
    // The script and its shortcut go before the lock: a Kippwerk started now
    // must not have its own script unloaded by name after it took the lock.
    form.FormDestroy();
    service.Unregister();
    instanceLock.Release();
    hotKeyText.Finish();
    return 0;
}

}  // namespace kippwerk
