#pragma once
// Hotkeys through Kippwerk's GNOME Shell extension: each registration is a
// grab of its accelerator in the Shell, asked for without waiting; a refusal
// that comes later is reported as a lost hotkey. A press reported by the
// extension becomes a hotkey message.

#include <QObject>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "OwnHotKeyPlatform.h"

namespace kippwerk {

class GnomeHotKeyPlatform : public OwnHotKeyPlatform {
  public:
    // The Shell refused the grab of registration `id`, or did not answer.
    std::function<void(std::uint16_t id)> OnGrabLost;

    // True once asked for; a refusal goes to OnGrabLost.
    bool RegisterHotKey(std::uint16_t id, std::uint16_t modifiers,
                        std::uint16_t virtualKey) override;
    // The grab of that name, as the extension reports its presses; false when none has it.
    bool Pressed(const std::string& name);
    bool UnregisterHotKey(std::uint16_t id) override;

    // Until the extension is known to run, grabs are kept back; where it
    // cannot run in this session they stay so, and nothing is lost.
    void ExtensionRuns();
    void ExtensionCannotRun();

    // Returns once the Shell has answered every Ungrab asked for, at most
    // after `limit`: for the end only, after the main window has closed.
    void AwaitUngrabs(std::chrono::milliseconds limit);

  private:
    struct Registration {
        std::uint16_t Modifiers;
        std::uint16_t VirtualKey;
        std::string Name;
        std::string Accelerator;
        // Tells a late answer about an earlier grab apart.
        std::uint64_t Serial = 0;
        bool Asked = false;
    };
    enum class Extension { Unknown, Runs, CannotRun };

    void Grab(std::uint16_t id, Registration& registration);
    void Answered(std::uint16_t id, std::uint64_t serial, bool granted, const QString& error);

    // Owns the pending calls: an answer after the platform has gone reaches no one.
    QObject Calls_;
    std::map<std::uint16_t, Registration> Registrations_;
    Extension Extension_ = Extension::Unknown;
    std::uint64_t NextSerial_ = 1;
    int PendingUngrabs_ = 0;
    std::function<void()> UngrabsAnswered_;
};

}  // namespace kippwerk
