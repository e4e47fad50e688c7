#pragma once
// THotKeyManager: registers system-wide hotkeys through the platform and turns
// hotkey messages into the OnHotKeyPressed event.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "HotKeyCode.h"
#include "Message.h"

namespace kippwerk {

// What the manager needs of the platform: atoms, the registration against the
// manager's hidden window, and the default handling of any message.
class IHotKeyPlatform {
  public:
    virtual ~IHotKeyPlatform() = default;
    // The atom of a name; the same atom while it exists, one reference per call; 0 on failure.
    virtual std::uint16_t AddAtom(const std::string& name) = 0;
    // Drops one reference.
    virtual void DeleteAtom(std::uint16_t atom) = 0;
    // True when accepted; false when refused (for instance, another program holds the keys).
    virtual bool RegisterHotKey(std::uint16_t id, std::uint16_t modifiers,
                                std::uint16_t virtualKey) = 0;
    virtual bool UnregisterHotKey(std::uint16_t id) = 0;
    virtual std::intptr_t DefaultHandling(const TMessage& message) = 0;
};

struct HotKeyEntry {
    std::uint32_t Code;  // exactly as registered, spare bits included
    std::uint16_t Atom;  // also the registration id and the event's Index
    bool operator==(const HotKeyEntry&) const = default;
};

using TOnHotKeyPressed = std::function<void(std::uint32_t HotKey, std::uint16_t Index)>;

class THotKeyManager {
  public:
    explicit THotKeyManager(IHotKeyPlatform& platform);
    ~THotKeyManager();
    THotKeyManager(const THotKeyManager&) = delete;
    THotKeyManager& operator=(const THotKeyManager&) = delete;

    // The atom of the new registration, or 0 when the platform refused it.
    std::uint16_t RegisterHotKeyCode(std::uint32_t HotKey);
    // Releases every registration, last to first; the manager stays usable.
    void UnregisterAll();
    // Every message of the hidden window comes through here; sets Result.
    virtual void WindowProcedure(TMessage& Message);

    const std::vector<HotKeyEntry>& Entries() const { return Entries_; }

    // Attached when set; read afresh for every message, so it may change at any time.
    TOnHotKeyPressed OnHotKeyPressed;

  private:
    void UnregisterEntry(std::size_t index);
    bool ContainsCode(std::uint32_t Code) const;

    IHotKeyPlatform& Platform_;
    std::vector<HotKeyEntry> Entries_;
};

}  // namespace kippwerk
