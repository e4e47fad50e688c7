#pragma once
// TKippF: the hidden main window. It owns the hotkey, the tray icon's hint and
// menu, the settings and the autostart choice, and turns presses into flips.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Application.h"
#include "Autostart.h"
#include "HotKeyManager.h"
#include "HotKeySetting.h"
#include "IniFile.h"
#include "MessageKind.h"
#include "PopupMenu.h"
#include "RuleKeeper.h"
#include "Timer.h"
#include "TooltipNotices.h"
#include "TopMost.h"
#include "TrayHint.h"
#include "WindowRules.h"

namespace kippwerk {

// The tray icon as the window sees it: a tooltip that changes at once, and
// messages that pop up beside it.
class ITrayIcon {
  public:
    virtual ~ITrayIcon() = default;
    virtual void SetHint(const std::string& hint) = 0;
    virtual void ShowMessage(const std::string& title, const std::string& text,
                             MessageKind kind) = 0;
};

// The hotkey holder: the one hotkey of the program, Ctrl+Alt+T unless the settings
// file chooses another. A hotkey code; the Win bit needs more than 16 bits.
struct THotKey {
    std::uint32_t HotKey = 0xC054;
};

// What the window is wired to on its platform.
struct KippFormPlatform {
    TApplication& Application;
    THotKeyManager& HotKeyManager1;
    ITrayIcon& CoolTrayIcon1;
    IWindowSystem& Windows;
    IAutostartStore& Autostart;
    // The settings file store for the application title.
    std::function<std::unique_ptr<IProfileStore>(const std::string& title)> OpenSettings;
    // The autostart command for the running executable, taken anew at each write.
    std::function<std::string()> AutostartCommand;
    // A hotkey code as text in the names of the active keyboard layout.
    std::function<std::string(std::uint32_t code)> LocalizedHotKeyText;
    // Tries a taken hotkey again; its ticks go to RetryTimer1Timer.
    ITimer& RetryTimer1;
    // The key that types a character in the active layout, for the settings file's hotkey.
    KeyOfCharacter CharacterKey;
    std::chrono::milliseconds RetryInterval = std::chrono::minutes(1);
    // The windows that rules act on; without them the menu has no rules' items.
    IRuledWindows* RuledWindows = nullptr;
    ProgramNameKey ProgramNames = {};
    // Whether the hotkey platform grants a registration later (a compositor's).
    bool HotKeyAnsweredLater = false;
    // Whether the desktop's tray host shows the icon's tooltip; where it does
    // not, the tooltip's notices are told in messages as well.
    bool TrayHostShowsTooltips = true;
};

class TKippF {
  public:
    explicit TKippF(KippFormPlatform platform)
        : P_(std::move(platform)), Notices_(P_.TrayHostShowsTooltips) {}
    TKippF(const TKippF&) = delete;
    TKippF& operator=(const TKippF&) = delete;

    // Registers the hotkey, loads the settings, applies "Aktiv" and the autostart mode.
    void FormCreate();
    void HotKeyManager1HotKeyPressed(std::uint32_t HotKey, std::uint16_t Index);
    // Frees the settings file (which flushes it) and releases the hotkeys.
    void FormDestroy();
    void Kippwerkbeenden1Click();
    void Sound1Click();
    void Aktiv1Click();
    void AutostartClick(MenuItemId Sender);
    // Writes the settings.
    void FormClose();
    // Every save of the settings goes here: the menu's changes at once, and the
    // close. A refusal is told in a tray message, once until a write works
    // again, however often it is tried. True when written.
    bool SaveSettingsFile();
    // The session is ending: closes as the exit item does; the reply is always 1.
    std::intptr_t FormQueryEndSession();
    // A tick of the retry timer: tries the taken hotkey again.
    void RetryTimer1Timer();
    // The platform lost the hotkey it held (a new keyboard mapping whose keys
    // another program holds): told in the tooltip and tried again.
    void HotKeyLost();
    // A platform that answers later granted the hotkey: taken by another
    // program after this, it is news again.
    void HotKeyGranted();
    // The way tells what stands in the hotkey's way, or that nothing does any
    // more: a line in the tooltip while it lasts. `message` tells it in full,
    // once; where none is given and the tooltip goes unseen, the line is told.
    void WayNotice(std::optional<std::string> line,
                   const std::optional<std::string>& message = std::nullopt);
    // A message of the way's, in the tray.
    void Tell(const std::string& text, MessageKind kind = MessageKind::Warning);
    // A tray host came or went: where none shows the tooltip, what it tells
    // and was never told in a message is told now.
    void TrayHostPresent(bool present);
    // The keyboard layout changed: the tooltip names the keys anew, and a
    // hotkey value that the old layout could not read is read again.
    void KeyboardLayoutChanged();

    // The settings file changed on the disk (a save of this program's, or an
    // edit by hand): "Aktiv", "Sound" and the rules as it holds them now are
    // put in force; what did not change is left alone and told nothing. A
    // file that went away or cannot be read now leaves everything as it is.
    void SettingsFileChanged();

    // The form's close operation: FormClose, then the end of the application.
    void Close();
    // A click on any menu item, routed to its handler; a changed setting is
    // saved at once, so that no ending (a kill, a crash, an X server that goes
    // away) loses it, and the next start applies the autostart that was chosen.
    // `index` tells which of several items of one kind (OnTopWindow).
    void MenuClick(MenuItemId item, std::size_t index = 0);

    // The menu is about to open: its head is made anew for the window that had
    // the foreground before it (0 for none).
    void MenuOpening(WindowHandle foreground);
    // What the platform saw of the windows, for the rules.
    void WindowAppeared(WindowHandle window);
    void WindowActivated(WindowHandle window);
    void WindowTitleChanged(WindowHandle window);
    void WindowClosed(WindowHandle window);
    // Anyone put the window up or took it down.
    void WindowAboveChanged(WindowHandle window, bool above);
    const TWindowRules& Rules() const { return Rules_; }

    THotKey HotKey1;
    TPopupMenu PopupMenu1;

    bool SoundEnabled = true;
    bool ActiveEnabled = true;
    std::uint8_t AutostartMode = 0;

    // The longest tooltip that the tray shows.
    static constexpr std::size_t kMaxHintLength = kippwerk::kMaxHintLength;

  private:
    // Tells why `mode` could not be put in force, and which mode stays.
    void TellAutostartFailure(const AutostartFailure& failure, std::uint8_t mode,
                              std::uint8_t inForce);
    void ShowHint();
    // Once a run, when the file holds rules that this window manager cannot keep.
    void TellRulesWithoutEffect();
    void TakeHotKey();
    void SyncRetryTimer();
    void ProgramRuleClick();
    void TakeDown(WindowHandle window);
    // A refused save (of the settings or a rule) is told once until a save works again.
    void TellSaveResult(WriteResult result);
    // The notices that the tooltip shows, each in a sentence of its own.
    std::vector<Notice> LastingNotices() const;
    void TellAll(const std::vector<std::string>& texts);

    KippFormPlatform P_;
    std::unique_ptr<TIniFile> IniFile;
    // A start that ends at once takes no hotkey.
    bool HotKeyWanted_ = false;
    // Wanted but refused: the tooltip says so until a retry takes it.
    bool HotKeyTaken_ = false;
    // Taken by another program, then asked for again of a platform that
    // answers later: no news until it grants the keys or refuses them again.
    bool GrantAwaited_ = false;
    bool RetryTimerRunning_ = false;
    // FormCreate's own call of Aktiv1Click follows the first attempt: no second one.
    bool Creating_ = false;
    // The settings file's hotkey value when it could not be read.
    std::optional<std::string> UnreadableHotKey_;
    // The last write of the settings file failed and that was told.
    bool SaveFailed_ = false;
    // The settings file exists but could not be read: the defaults apply.
    bool SettingsUnreadable_ = false;
    // The rules were told to have no effect under this window manager.
    bool NoAboveTold_ = false;
    std::optional<std::string> WayNotice_;
    TTooltipNotices Notices_;
    TWindowRules Rules_;
    std::optional<TRuleKeeper> Keeper_;
    // What the open menu's head shows, for its clicks.
    std::optional<RuledWindow> MenuForeground_;
    std::vector<RuledWindow> MenuOnTop_;
};

}  // namespace kippwerk
