#include "TrayProgram.h"

#include <cstdlib>
#include <memory>
#include <optional>

#include "DesktopEntry.h"
#include "HotKeyManager.h"
#include "InstanceLock.h"
#include "QtTimer.h"
#include "RetryInterval.h"
#include "SessionEnd.h"
#include "SettingsFileWatch.h"
#include "TrayIcon.h"
#include "XdgAutostart.h"
#include "XdgPaths.h"

namespace kippwerk {

TrayToolkit::TrayToolkit() : SettingsFile(SettingsPath(kApplicationTitle), Disk) {}

void TrayToolkit::Start(int& argc, char** argv) {
    Qt.emplace(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setApplicationName(QStringLiteral("kippwerk"));
}

int RunTrayProgram(TrayToolkit& toolkit, TrayWay& way) {
    TApplication& application = toolkit.Application;
    THotKeyText hotKeyText(way.Layouts());
    hotKeyText.Startup();

    InstanceLock instanceLock(way.LockFolder(), way.LockName());
    // A start beside a Kippwerk that runs on ends at once; one made while the
    // last run ends (a restart, an update) takes the lock over once the last
    // run has given its hotkey back and let it go.
    if (instanceLock.AlreadyRunning() && !application.TerminateRequested() &&
        instanceLock.HolderEnds())
        instanceLock.TakeOver(std::chrono::seconds(5));
    if (instanceLock.AlreadyRunning())
        application.Terminate();
    else
        application.OnTerminate = [&instanceLock] { instanceLock.MarkEnding(); };
    application.Title = kApplicationTitle;
    application.ShowMainForm = false;
    if (!application.TerminateRequested()) way.Keeping();

    THotKeyManager hotKeyManager(way.HotKeys());
    Connect(way.HotKeys(), hotKeyManager);
    TrayIcon tray;
    XdgAutostartStore autostart(toolkit.Disk);
    QtTimer retryTimer;
    TKippF form(KippFormPlatform{
        .Application = application,
        .HotKeyManager1 = hotKeyManager,
        .CoolTrayIcon1 = tray,
        .Windows = way.Windows(),
        .Autostart = autostart,
        .OpenSettings = [&toolkit](const std::string& title) -> std::unique_ptr<IProfileStore> {
            if (title == kApplicationTitle)
                return std::make_unique<BorrowedProfileStore>(toolkit.SettingsFile);
            return std::make_unique<IniFileStore>(SettingsPath(title), toolkit.Disk);
        },
        .AutostartCommand = [] { return DesktopEntryExec(ExecutablePath()); },
        .LocalizedHotKeyText =
            [&hotKeyText](std::uint32_t code) { return hotKeyText.FormatHotKeyCode(code, true); },
        .RetryTimer1 = retryTimer,
        .CharacterKey = [&way](char32_t character) { return way.KeyOfCharacter(character); },
        .RetryInterval = RetryIntervalFromTestHook(std::getenv(kRetryIntervalVariable)),
        .RuledWindows = way.RuledWindows(),
        .HotKeyAnsweredLater = way.HotKeys().AnswersLater(),
        .TrayHostShowsTooltips = way.TrayHostShowsTooltips(),
    });
    retryTimer.OnTimer = [&form] { form.RetryTimer1Timer(); };
    way.HotKeys().OnGranted = [&form](std::uint16_t) { form.HotKeyGranted(); };
    // The window that a press would act on is the one the menu's rules' items name.
    if (way.RuledWindows()) {
        tray.Attach(form, [&way] { return way.MenuForeground(); });
        way.RedrawMenuHead([&tray, &form] { tray.RedrawHeadSoon(form); });
    } else {
        tray.Attach(form);
    }
    if (const auto advice = way.NoTrayHostAdvice(); advice && !application.TerminateRequested())
        tray.AdviseWithoutHost(*advice);
    // Before the start's notices, so that they reach a desktop without a tray.
    form.TrayHostPresent(tray.HostPresent());
    tray.OnHostChanged = [&form](bool present) { form.TrayHostPresent(present); };
    form.FormCreate();
    way.Created(form, [&form, &hotKeyText] {
        // The modifiers' names ("Strg" or "Ctrl") are learnt anew from the new layout.
        hotKeyText.Finish();
        hotKeyText.Startup();
        form.KeyboardLayoutChanged();
    });
    SessionEnd sessionEnd(*toolkit.Qt, application, form);
    // A start that ends at once follows nothing.
    std::optional<SettingsFileWatch> settingsWatch;
    if (!application.TerminateRequested())
        settingsWatch.emplace(SettingsPath(kApplicationTitle),
                              [&form] { form.SettingsFileChanged(); });

    application.Run();
    form.FormDestroy();
    way.HotKeys().OnGranted = nullptr;
    way.ConfirmHotKeyGivenBack();
    application.OnTerminate = nullptr;
    instanceLock.Release();
    hotKeyText.Finish();
    return 0;
}

}  // namespace kippwerk
