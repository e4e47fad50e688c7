#pragma once
// The hotkey bookkeeping of a platform without the system's atoms and window
// messages (X11, KWin): an atom table of its own, and a press handed to the
// manager as the message record that the system would have posted. Such a
// platform only registers, unregisters and reports a press.

#include <cstdint>
#include <functional>
#include <string>

#include "AtomTable.h"
#include "HotKeyManager.h"

namespace kippwerk {

class OwnHotKeyPlatform : public IHotKeyPlatform {
  public:
    std::uint16_t AddAtom(const std::string& name) final { return Atoms_.Add(name); }
    void DeleteAtom(std::uint16_t atom) final { Atoms_.Delete(atom); }
    std::intptr_t DefaultHandling(const TMessage&) final { return 0; }

    // Where hotkey messages go: the manager's window procedure.
    std::function<void(TMessage&)> OnMessage;

    // Whether a registration is answered later (a compositor's): accepted
    // at once, then granted through OnGranted or lost.
    virtual bool AnswersLater() const { return false; }
    std::function<void(std::uint16_t id)> OnGranted;

  protected:
    // A press of the registration `id`, made with these modifiers and key.
    void ReportPress(std::uint16_t id, std::uint16_t modifiers, std::uint16_t virtualKey);

  private:
    AtomTable Atoms_;
};

// Hands the platform's presses to the manager.
void Connect(OwnHotKeyPlatform& platform, THotKeyManager& manager);

}  // namespace kippwerk
