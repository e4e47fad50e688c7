// The program entry: the command-line flip, the single-instance guard, the
// hidden main window with its tray icon and hotkey, and the message loop.

#include "WindowsApi.h"

#include <cstdlib>
#include <exception>
#include <optional>

#include "Application.h"
#include "CommandLine.h"
#include "FileNameCase.h"
#include "HotKeyWindow.h"
#include "InstanceMutex.h"
#include "KeyboardLayouts.h"
#include "KippForm.h"
#include "MainWindow.h"
#include "MessageLoop.h"
#include "ModulePath.h"
#include "RetryInterval.h"
#include "RunKeyStore.h"
#include "Settings.h"
#include "SettingsFolderWatch.h"
#include "SettingsLocation.h"
#include "TopMost.h"
#include "TrayIcon.h"
#include "TrayMenu.h"
#include "Utf.h"
#include "Win32RuledWindows.h"
#include "WindowEvents.h"
#include "WindowSystem.h"
#include "WindowTimer.h"

namespace kippwerk {
namespace {

std::unique_ptr<IProfileStore> OpenSettings(const std::string& title) {
    return OpenSettingsStore(SettingsPath(title));
}

// The command-line flip runs before the main window exists: it reads the
// "Sound" setting from the file by itself.
bool SoundSetting() {
    TIniFile iniFile(OpenSettings(kApplicationTitle));
    return LoadSettings(iniFile).SoundEnabled;
}

constexpr UINT_PTR kRetryTimerId = 1;

// How long a start waits for an instance that holds the mutex to let it go.
// An instance lets it go only as it ends, after its hotkey: a start made in
// that moment (a restart, an update) takes over and finds the hotkey free. A
// start beside an instance that keeps running ends silently after this wait.
constexpr DWORD kTakeOverWaitMs = 5000;

// The test hook's value; unset gives null, and so the minute.
std::string RetryHook() {
    wchar_t value[32] = {};
    const DWORD length = GetEnvironmentVariableW(Utf16(kRetryIntervalVariable).c_str(), value, 32);
    return length > 0 && length < 32 ? Utf8(std::wstring_view(value, length)) : std::string();
}

int Run(HINSTANCE instance, THotKeyText& hotKeyText, KeyboardLayouts& layouts) {
    MessageLoop loop;
    TApplication application(loop);
    WindowSystem windows;

    const auto argument1 = CommandLineArgument(Utf8(GetCommandLineW()), 1);
    const auto startSwitch = ParseStartSwitch(argument1);
    if (startSwitch != StartSwitch::None) {
        ToggleTopMost(windows, SoundSetting());
        if (startSwitch == StartSwitch::KippSetAndTerminate) application.Terminate();
    }

    InstanceMutex mutex(L"KippwerkMutex");
    // A one-shot start ends anyway and does not wait, nor does a start beside
    // a Kippwerk that runs on; one made while the last run ends (a restart,
    // an update) takes the mutex over once the last run lets it go.
    if (mutex.AlreadyExisted() && (application.TerminateRequested() || !mutex.HolderEnds() ||
                                   !mutex.TakeOver(kTakeOverWaitMs)))
        application.Terminate();
    else
        application.OnTerminate = [&mutex] { mutex.MarkEnding(); };

    application.Title = kApplicationTitle;
    application.ShowMainForm = false;

    HotKeyComponent hotKeys;
    TrayIcon trayIcon(instance, application.Title);
    RunKeyStore autostart;
    WindowTimer retryTimer(kRetryTimerId);
    Win32RuledWindows ruledWindows(windows);
    const std::string retryHook = RetryHook();
    TKippF form(KippFormPlatform{
        .Application = application,
        .HotKeyManager1 = hotKeys.Manager,
        .CoolTrayIcon1 = trayIcon,
        .Windows = windows,
        .Autostart = autostart,
        .OpenSettings = OpenSettings,
        .AutostartCommand = [] { return QuotedCommand(Utf8(ExecutablePath())); },
        .LocalizedHotKeyText =
            [&hotKeyText](std::uint32_t code) { return hotKeyText.FormatHotKeyCode(code, true); },
        .RetryTimer1 = retryTimer,
        .CharacterKey =
            [&layouts](char32_t character) { return layouts.KeyOfCharacter(character); },
        .RetryInterval = RetryIntervalFromTestHook(retryHook.empty() ? nullptr : retryHook.c_str()),
        .RuledWindows = &ruledWindows,
        .ProgramNames = FileNameCaseKey,
    });
    TrayMenu menu(form.PopupMenu1);
    trayIcon.PopupMenu = &menu;
    trayIcon.OnMenuOpening = [&form](HWND before) {
        form.MenuOpening(reinterpret_cast<WindowHandle>(before));
    };
    trayIcon.OnMenuClick = [&form](MenuChoice choice) {
        form.MenuClick(choice.Item, choice.Index);
    };
    MainWindow mainWindow(application.Title, form, application, retryTimer);
    // Hooked before the rules are applied at the start, so that no window
    // shown meanwhile is missed; a start that ends at once needs none.
    std::optional<WindowEvents> windowEvents;
    if (!application.TerminateRequested())
        windowEvents.emplace(WindowEvents::Handlers{
            .Shown = [&form](WindowHandle window) { form.WindowAppeared(window); },
            .Foreground = [&form](WindowHandle window) { form.WindowActivated(window); },
            .TitleChanged = [&form](WindowHandle window) { form.WindowTitleChanged(window); },
            .Destroyed = [&form](WindowHandle window) { form.WindowClosed(window); },
        });

    form.FormCreate();
    // A start that ends at once follows nothing.
    std::optional<SettingsFolderWatch> settingsWatch;
    if (!application.TerminateRequested()) {
        settingsWatch.emplace(SettingsPath(kApplicationTitle));
        loop.WaitFor(settingsWatch->Handle(), [&form, &settingsWatch] {
            // Armed again first: a change made while the file is read is not missed.
            const bool armed = settingsWatch->Rearm();
            form.SettingsFileChanged();
            return armed ? settingsWatch->Handle() : nullptr;
        });
    }
    application.Run();
    // The hotkey goes back before the mutex: a start that takes the mutex
    // over registers the hotkey at once.
    form.FormDestroy();
    mutex.Release();
    return 0;
}

void ShowError(const char* what) {
    MessageBoxW(nullptr, Utf16(what).c_str(), Utf16(kApplicationTitle).c_str(),
                MB_OK | MB_ICONERROR);
}

}  // namespace
}  // namespace kippwerk

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    using namespace kippwerk;
    KeyboardLayouts layouts;
    THotKeyText hotKeyText(layouts);
    HotKeyTextUnit hotKeyTextUnit(hotKeyText);
    try {
        return Run(instance, hotKeyText, layouts);
    } catch (const std::exception& error) {
        ShowError(error.what());
        return 1;
    }
}
