#pragma once
// Hotkeys on X: a checked grab of the key on the root window for every state
// of the lock modifiers; a press of a grabbed key becomes a hotkey message.

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <functional>
#include <set>
#include <vector>

#include "OwnHotKeyPlatform.h"
#include "XConnection.h"
#include "XModifiers.h"

namespace kippwerk {

class XHotKeyPlatform : public OwnHotKeyPlatform {
  public:
    explicit XHotKeyPlatform(XConnection& x);
    ~XHotKeyPlatform() override;
    XHotKeyPlatform(const XHotKeyPlatform&) = delete;
    XHotKeyPlatform& operator=(const XHotKeyPlatform&) = delete;

    bool RegisterHotKey(std::uint16_t id, std::uint16_t modifiers,
                        std::uint16_t virtualKey) override;
    bool UnregisterHotKey(std::uint16_t id) override;
    // A new keyboard mapping whose keys another client holds: the registration
    // is kept but grabs nothing until it is released and made again.
    std::function<void(std::uint16_t id)> OnGrabLost;
    // Any new keyboard mapping or layout, after the grabs were made anew.
    std::function<void()> OnKeyboardChanged;

    // Key and keyboard-mapping events of the connection.
    void HandleEvent(const xcb_generic_event_t& event);

  private:
    struct Registration {
        std::uint16_t Id;
        std::uint16_t Modifiers;
        std::uint16_t VirtualKey;
        std::uint16_t Mask = 0;
        std::vector<xcb_keycode_t> Keycodes;
    };

    void ResolveKeys(Registration& registration) const;
    bool Grab(const Registration& registration);
    void Ungrab(const Registration& registration);
    std::vector<std::uint16_t> LockStates() const;
    std::uint16_t RelevantMask() const;
    void KeyPressed(xcb_keycode_t keycode, std::uint16_t state, xcb_timestamp_t time);
    void KeyReleased(xcb_keycode_t keycode, xcb_timestamp_t time);
    void MappingChanged();
    void EnableXkb();

    XConnection& X_;
    std::unique_ptr<xcb_key_symbols_t, void (*)(xcb_key_symbols_t*)> Symbols_;
    ModifierMasks Masks_;
    std::vector<Registration> Registrations_;
    // A held key repeats; only its first press counts, until it is released.
    std::set<xcb_keycode_t> Held_;
    xcb_keycode_t LastReleasedKey_ = 0;
    xcb_timestamp_t LastReleaseTime_ = 0;
    std::uint8_t XkbEventBase_ = 0;
};

}  // namespace kippwerk
