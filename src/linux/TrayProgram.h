#pragma once
// The one tray program that every Linux way runs: the settings file, the tray
// icon and its menu, the retry timer, the session's end and the signals, the
// single-instance lock, and the order of the end: the main window closed and
// saved, the hotkey given back and confirmed, the lock released. A way
// supplies only what is its own.

#include <QApplication>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "Application.h"
#include "HotKeyText.h"
#include "IniFileStore.h"
#include "KippForm.h"
#include "OwnHotKeyPlatform.h"
#include "PosixDisk.h"
#include "QtMessageLoop.h"
#include "TopMost.h"

namespace kippwerk {

// What a way of the Linux program is made of.
class TrayWay {
  public:
    virtual ~TrayWay() = default;
    // Where presses act.
    virtual IWindowSystem& Windows() = 0;
    virtual OwnHotKeyPlatform& HotKeys() = 0;
    // The layouts that hotkey texts are named in.
    virtual IKeyboardLayouts& Layouts() = 0;
    // The key that types a character in the active layout; nothing where the way cannot tell.
    virtual std::optional<std::uint32_t> KeyOfCharacter(char32_t) { return std::nullopt; }
    // The single-instance lock: one instance per display.
    virtual std::filesystem::path LockFolder() = 0;
    virtual std::string LockName() = 0;
    // Whether the desktop's tray host, where there is one, shows the icon's
    // tooltip; where not, the tooltip's notices are told in messages as well.
    virtual bool TrayHostShowsTooltips() { return true; }
    // What to say on stderr when the desktop shows no tray icons; nothing to say nothing.
    virtual std::optional<std::string> NoTrayHostAdvice() { return std::nullopt; }
    // This start keeps running (it holds the lock): the way offers its services.
    virtual void Keeping() {}
    // The main window is created; `layoutChanged` is for a new keyboard layout.
    virtual void Created(TKippF& /*form*/, std::function<void()> /*layoutChanged*/) {}
    // The windows that rules act on; nothing where the way keeps no rules.
    virtual IRuledWindows* RuledWindows() { return nullptr; }
    // The window that had the foreground before the tray menu opened.
    virtual WindowHandle MenuForeground() { return Windows().GetForegroundWindow(); }
    // A tray host that draws the menu itself (a StatusNotifierItem's) sizes it
    // as it opens, before it sees items added then: a way that learns of its
    // windows' changes calls `redraw` to draw the rules' items anew at once.
    virtual void RedrawMenuHead(std::function<void()> /*redraw*/) {}
    // Returns once the platform has confirmed that the hotkey was given back,
    // so that the next instance finds it free when it takes the lock.
    virtual void ConfirmHotKeyGivenBack() {}
};

// What a way needs around its own parts: the settings file, read once for the
// whole start (by a start switch's flip, then by the main window), the
// application object with its loop, and the toolkit, started by the way when
// it needs it (a flip on X11 comes before any window).
class TrayToolkit {
  public:
    TrayToolkit();
    void Start(int& argc, char** argv);

    PosixDisk Disk;
    IniFileStore SettingsFile;
    QtMessageLoop Loop;
    TApplication Application{Loop};
    std::optional<QApplication> Qt;
};

// Runs the tray program, on a started toolkit, until it ends; its exit code.
int RunTrayProgram(TrayToolkit& toolkit, TrayWay& way);

}  // namespace kippwerk
