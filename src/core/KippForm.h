#pragma once
// TKippF: the hidden main window. It owns the hotkey, the tray icon's hint and
// menu, the settings and the autostart choice, and turns presses into flips.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Application.h"
#include "Autostart.h"
#include "HotKeyManager.h"
#include "IniFile.h"
#include "PopupMenu.h"
#include "TopMost.h"

namespace kippwerk {

// The tray icon as the window sees it: a tooltip that changes at once, and
// messages that pop up beside it.
class ITrayIcon {
  public:
    virtual ~ITrayIcon() = default;
    virtual void SetHint(const std::string& hint) = 0;
    virtual void ShowMessage(const std::string& title, const std::string& text) = 0;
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
};

class TKippF {
  public:
    explicit TKippF(KippFormPlatform platform) : P_(std::move(platform)) {}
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
    // Writes the settings file; a refusal is told in a tray message, once until
    // a write works again, however often it is tried. True when written.
    bool SaveSettingsFile();
    // The session is ending: closes as the exit item does; the reply is always 1.
    std::intptr_t FormQueryEndSession();

    // The form's close operation: FormClose, then the end of the application.
    void Close();
    // A click on any menu item, routed to its handler.
    void MenuClick(MenuItemId item);

    THotKey HotKey1;
    TPopupMenu PopupMenu1;

    bool SoundEnabled = true;
    bool ActiveEnabled = true;
    std::uint8_t AutostartMode = 0;

    // The longest tooltip that the tray shows.
    static constexpr std::size_t kMaxHintLength = 127;

  private:
    // Puts `mode` in force; a refusal is told. True when it is in force.
    bool ApplyAutostart(std::uint8_t mode, std::uint8_t modeBefore);
    void ShowHint();

    KippFormPlatform P_;
    std::unique_ptr<TIniFile> IniFile;
    // The registration was refused: the tooltip says so as long as the program runs.
    bool HotKeyTaken_ = false;
    // The last write of the settings file failed and that was told.
    bool SaveFailed_ = false;
};

}  // namespace kippwerk
