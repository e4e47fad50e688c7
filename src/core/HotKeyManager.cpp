/*
 * Pairs each accepted hotkey code with an atom that serves as its registration id, and passes a
 * press on to the handler if its code is among the entries. Registering takes an atom reference
 * and releasing gives it back; the destructor still calls the platform, which therefore has to
 * outlive the manager.
 */
#include "HotKeyManager.h"

namespace kippwerk {

THotKeyManager::THotKeyManager(IHotKeyPlatform& platform) : Platform_(platform) {}

THotKeyManager::~THotKeyManager() {
    UnregisterAll();
}

std::uint16_t THotKeyManager::RegisterHotKeyCode(std::uint32_t HotKey) {
    const SplitCode split = SplitHotKeyCode(HotKey);
    const std::uint16_t atom = Platform_.AddAtom(HotKeyAtomName(HotKey));
    if (!Platform_.RegisterHotKey(atom, split.Modifiers, split.VirtualKey)) {
        // No entry will hold the reference taken above, so it is given back here.
        Platform_.DeleteAtom(atom);
        return 0;
    }
    Entries_.push_back({HotKey, atom});
    return atom;
}

void THotKeyManager::UnregisterAll() {
    // Backwards, so that erasing an entry shifts none still to be visited.
    for (std::size_t i = Entries_.size(); i-- > 0;) UnregisterEntry(i);
}

void THotKeyManager::UnregisterEntry(std::size_t index) {
    const std::uint16_t atom = Entries_[index].Atom;
    Platform_.UnregisterHotKey(atom);
    Platform_.DeleteAtom(atom);
    Entries_.erase(Entries_.begin() + static_cast<std::ptrdiff_t>(index));
}

bool THotKeyManager::ContainsCode(std::uint32_t Code) const {
    for (const HotKeyEntry& entry : Entries_)
        if (entry.Code == Code) return true;
    return false;
}

void THotKeyManager::WindowProcedure(TMessage& Message) {
    if (Message.Msg == WM_HOTKEY_MESSAGE && OnHotKeyPressed) {
        const std::uint32_t code =
            HotKeyCodeFromMessage(static_cast<std::uint32_t>(Message.LParam & 0xFFFFFFFF));
        if (ContainsCode(code)) {
            // A copy: the handler may detach itself while it runs.
            TOnHotKeyPressed handler = OnHotKeyPressed;
            handler(code, static_cast<std::uint16_t>(Message.WParam & 0xFFFF));
        }
    }
    // Hotkey messages get here too, whether or not a handler ran.
    Message.Result = Platform_.DefaultHandling(Message);
}

}  // namespace kippwerk
