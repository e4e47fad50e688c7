#pragma once
// Hotkeys through KWin: every registration is a shortcut of Kippwerk's KWin
// script, loaded again whenever the set changes; a press reported by the
// script becomes a hotkey message. KWin is asked without waiting for it: a
// registration counts as held once asked, and one that KWin or the shortcut
// service refuses later is reported through OnGrabLost.

#include <QObject>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "KWinScript.h"
#include "KWinScripting.h"
#include "OwnHotKeyPlatform.h"

namespace kippwerk {

class KWinHotKeyPlatform : public OwnHotKeyPlatform {
  public:
    // `scriptFile` is where the script text is written for KWin to read.
    KWinHotKeyPlatform(KWinScripting& scripting, std::filesystem::path scriptFile,
                       KWinCallee callee);
    // Unloads the script (waits a few seconds at most for KWin).
    ~KWinHotKeyPlatform() override;
    KWinHotKeyPlatform(const KWinHotKeyPlatform&) = delete;
    KWinHotKeyPlatform& operator=(const KWinHotKeyPlatform&) = delete;

    bool RegisterHotKey(std::uint16_t id, std::uint16_t modifiers,
                        std::uint16_t virtualKey) override;
    bool UnregisterHotKey(std::uint16_t id) override;
    bool AnswersLater() const override { return true; }

    // A press the script reported for the shortcut of that name; false when
    // no registration has that name.
    bool Pressed(const std::string& name);

    // Runs the event loop until KWin holds what was last asked and every
    // answer is in, `timeout` at most: for the end of the program, when the
    // next Kippwerk must find the keys free. True when settled.
    bool Settle(std::chrono::milliseconds timeout);

    // A KWin that took over from one that went loads the script anew, and
    // its shortcut service is asked again for the keys.
    void KWinRestarted();

    // A registration that KWin or the shortcut service refused after it was asked.
    std::function<void(std::uint16_t id)> OnGrabLost;

  private:
    struct Registration {
        std::uint16_t Modifiers;
        std::uint16_t VirtualKey;
        KWinShortcut Shortcut;
        // Whether the shortcut service was asked for its keys since it was registered.
        bool Asked = false;
    };

    // Loads the script for the current registrations, or unloads it when none
    // is left; one reload at a time, the next once it is done.
    void Reload();
    // A reload is done: forgets the actions it dropped, then runs the next one.
    void Reloaded(bool loaded, std::vector<QString> forget);
    // Asks the service whether the new registrations got their keys.
    void AskGrants();

    KWinScripting& Scripting_;
    std::filesystem::path ScriptFile_;
    KWinCallee Callee_;
    std::map<std::uint16_t, Registration> Registrations_;
    // Whether a script of ours may be loaded in KWin.
    bool Loaded_ = false;
    // Actions of dropped registrations, forgotten after the next reload.
    std::vector<QString> Forget_;
    bool Reloading_ = false;
    bool ReloadAgain_ = false;
    // Answers still awaited: grants and forgets.
    int Open_ = 0;
    // Owns every open call and timer: none of them outlives the platform.
    QObject Calls_;
};

}  // namespace kippwerk
