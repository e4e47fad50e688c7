/*
 * Keeps a table of registrations by id and turns them into grabs, sent at once while the extension
 * runs and otherwise held back until ExtensionRuns. Answers come back through Answered, which
 * drops those whose serial is out of date; presses come in through Pressed by grab name. The
 * callbacks hold `this`, so the object has to outlive the answers it waits for.
 */
#include "GnomeHotKeyPlatform.h"

#include "GnomeAccelerator.h"
#include "HotKeyCode.h"

namespace kippwerk {

bool GnomeHotKeyPlatform::RegisterHotKey(std::uint16_t id, std::uint16_t modifiers,
                                         std::uint16_t virtualKey) {
    const auto accelerator = GnomeAccelerator(modifiers, virtualKey);
    if (!accelerator || Registrations_.contains(id)) return false;
    // The grab name is built from the 32-bit code: flags 3 (Alt+Ctrl) and key 0x54 pack to
    // 0x00540003 and come out as 0xC054.
    const std::uint32_t code = HotKeyCodeFromMessage(HotKeyMessageLParam(modifiers, virtualKey));
    auto& registration =
        Registrations_[id] = {modifiers, virtualKey, GnomeGrabName(code), *accelerator};
    if (Extension_ == Extension::Runs) Grab(id, registration);
    return true;
}

bool GnomeHotKeyPlatform::UnregisterHotKey(std::uint16_t id) {
    const auto found = Registrations_.find(id);
    if (found == Registrations_.end()) return false;
    const bool asked = found->second.Asked;
    // Copied because erase destroys the entry while the ungrab still needs the name.
    const std::string name = found->second.Name;
    Registrations_.erase(found);
    if (!asked) return true;
    ++PendingUngrabs_;
    Grabs_.Ungrab(name, [this] {
        // Let go or not, the key is no longer Kippwerk's to hold.
        if (--PendingUngrabs_ == 0 && OnUngrabsAnswered) OnUngrabsAnswered();
    });
    return true;
}

bool GnomeHotKeyPlatform::Pressed(const std::string& name) {
    for (const auto& [id, registration] : Registrations_) {
        if (registration.Name != name) continue;
        ReportPress(id, registration.Modifiers, registration.VirtualKey);
        return true;
    }
    return false;
}

void GnomeHotKeyPlatform::ExtensionRuns() {
    if (Extension_ == Extension::Runs) return;
    Extension_ = Extension::Runs;
    for (auto& [id, registration] : Registrations_)
        if (!registration.Asked) Grab(id, registration);
}

void GnomeHotKeyPlatform::ExtensionStopped() {
    if (Extension_ != Extension::Runs) return;
    Extension_ = Extension::Unknown;
    // Answers still on their way are about grabs that went with it.
    for (auto& [id, registration] : Registrations_) {
        // Cleared so that ExtensionRuns asks again; serials start at 1, so no outstanding answer
        // matches 0.
        registration.Asked = false;
        registration.Serial = 0;
    }
}

void GnomeHotKeyPlatform::ExtensionCannotRun() {
    Extension_ = Extension::CannotRun;
}

void GnomeHotKeyPlatform::Grab(std::uint16_t id, Registration& registration) {
    registration.Asked = true;
    // Set before the call and captured by value with the id: the entry may be gone or asked for
    // anew when the answer comes. Once serial 5 has been replaced by 6, Answered ignores the
    // answer to 5.
    registration.Serial = NextSerial_++;
    const std::uint64_t serial = registration.Serial;
    Grabs_.Grab(registration.Name, registration.Accelerator,
                [this, id, serial](bool granted, const std::string& error) {
                    Answered(id, serial, granted, error);
                });
}

void GnomeHotKeyPlatform::Answered(std::uint16_t id, std::uint64_t serial, bool granted,
                                   const std::string& error) {
    const auto found = Registrations_.find(id);
    // Let go, or asked for again, since: the answer is about nothing held now.
    if (found == Registrations_.end() || found->second.Serial != serial) return;
    if (granted) {
        if (OnGranted) OnGranted(id);
        return;
    }
    // A refused registration stays in the table with Asked set, so UnregisterHotKey still sends an
    // ungrab for it.
    const std::string& accelerator = found->second.Accelerator;
    const std::string why = error.empty()
                                ? accelerator + " ist in GNOME schon belegt"
                                : "GNOME Shell nahm " + accelerator + " nicht an: " + error;
    if (OnGrabLost) OnGrabLost(id, why);
}

}  // namespace kippwerk
