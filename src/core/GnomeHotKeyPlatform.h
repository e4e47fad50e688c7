#pragma once
// Hotkeys through Kippwerk's GNOME Shell extension: each registration is a
// grab of its accelerator in the Shell, asked for without waiting; a refusal
// that comes later is reported as a lost hotkey. A press reported by the
// extension becomes a hotkey message.

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "OwnHotKeyPlatform.h"

namespace kippwerk {

// The extension's grab calls; the answers come later, in the event loop.
class IGnomeGrabs {
  public:
    virtual ~IGnomeGrabs() = default;
    // `answered` gets whether the Shell gave the keys, and when it did not
    // answer, why (empty for a plain refusal).
    virtual void Grab(const std::string& name, const std::string& accelerator,
                      std::function<void(bool granted, const std::string& error)> answered) = 0;
    virtual void Ungrab(const std::string& name, std::function<void()> answered) = 0;
};

class GnomeHotKeyPlatform : public OwnHotKeyPlatform {
  public:
    explicit GnomeHotKeyPlatform(IGnomeGrabs& grabs) : Grabs_(grabs) {}

    // The Shell refused the grab of registration `id`, or did not answer;
    // `why` says so for stderr.
    std::function<void(std::uint16_t id, const std::string& why)> OnGrabLost;
    // Every Ungrab asked for has been answered.
    std::function<void()> OnUngrabsAnswered;

    // True once asked for; a refusal goes to OnGrabLost.
    bool RegisterHotKey(std::uint16_t id, std::uint16_t modifiers,
                        std::uint16_t virtualKey) override;
    // The grab of that name, as the extension reports its presses; false when none has it.
    bool Pressed(const std::string& name);
    bool UnregisterHotKey(std::uint16_t id) override;
    bool AnswersLater() const override { return true; }

    // Until the extension is known to run, grabs are kept back; where it
    // cannot run in this session they stay so, and nothing is lost.
    void ExtensionRuns();
    void ExtensionCannotRun();
    // The extension stopped (switched off, reloaded) and took its grabs with
    // it: they are asked for again once it runs again.
    void ExtensionStopped();

    // Ungrabs asked for and not yet answered.
    int PendingUngrabs() const { return PendingUngrabs_; }

  private:
    struct Registration {
        std::uint16_t Modifiers;
        std::uint16_t VirtualKey;
        std::string Name;
        std::string Accelerator;
        // Tells a late answer about an earlier grab apart; 0 while none is asked for.
        std::uint64_t Serial = 0;
        bool Asked = false;
    };
    enum class Extension { Unknown, Runs, CannotRun };

    void Grab(std::uint16_t id, Registration& registration);
    void Answered(std::uint16_t id, std::uint64_t serial, bool granted, const std::string& error);

    IGnomeGrabs& Grabs_;
    std::map<std::uint16_t, Registration> Registrations_;
    Extension Extension_ = Extension::Unknown;
    std::uint64_t NextSerial_ = 1;
    int PendingUngrabs_ = 0;
};

}  // namespace kippwerk
