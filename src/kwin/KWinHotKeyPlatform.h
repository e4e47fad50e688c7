#pragma once
// Hotkeys through KWin: every registration is a shortcut of Kippwerk's KWin
// script, loaded again whenever the set changes; a press reported by the
// script becomes a hotkey message.

#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "KWinScript.h"
#include "KWinScripting.h"
#include "OwnHotKeyPlatform.h"

namespace kippwerk {

class KWinHotKeyPlatform : public OwnHotKeyPlatform {
  public:
    // `scriptFile` is where the script text is written for KWin to read.
    KWinHotKeyPlatform(KWinScripting& scripting, std::filesystem::path scriptFile,
                       KWinCallee callee);
    // Unloads the script.
    ~KWinHotKeyPlatform() override;
    KWinHotKeyPlatform(const KWinHotKeyPlatform&) = delete;
    KWinHotKeyPlatform& operator=(const KWinHotKeyPlatform&) = delete;

    bool RegisterHotKey(std::uint16_t id, std::uint16_t modifiers,
                        std::uint16_t virtualKey) override;
    bool UnregisterHotKey(std::uint16_t id) override;

    // A press the script reported for the shortcut of that name; false when
    // no registration has that name.
    bool Pressed(const std::string& name);

  private:
    struct Registration {
        std::uint16_t Modifiers;
        std::uint16_t VirtualKey;
        KWinShortcut Shortcut;
    };

    // Loads the script for the current registrations, or unloads it when none is left.
    bool Reload();

    KWinScripting& Scripting_;
    std::filesystem::path ScriptFile_;
    KWinCallee Callee_;
    std::map<std::uint16_t, Registration> Registrations_;
    // Whether a script of ours may be loaded in KWin.
    bool Loaded_ = false;
};

}  // namespace kippwerk
