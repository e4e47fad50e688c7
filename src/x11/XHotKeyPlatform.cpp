/*
 * Turns hotkey registrations into passive key grabs on the root window and key events back into
 * hotkey reports. A registration holds modifiers and a virtual key; ResolveKeys translates these
 * into the server's mask and keycodes, which Grab, Ungrab and KeyPressed then use. The translation
 * holds only for the current keyboard mapping, so a mapping event releases the grabs, reads the
 * mapping again and repeats both steps. HandleEvent must receive the connection's events, or
 * presses and mapping changes go unnoticed.
 */
#include "XHotKeyPlatform.h"

#include "XcbXkb.h"

#include <algorithm>

#include "HotKeyCode.h"
#include "KeyCodes.h"

namespace kippwerk {
XHotKeyPlatform::XHotKeyPlatform(XConnection& x)
    : X_(x), Symbols_(xcb_key_symbols_alloc(x.Get()), xcb_key_symbols_free) {
    Masks_ = ReadModifierMasks(X_.Get(), Symbols_.get());
    EnableXkb();
}

XHotKeyPlatform::~XHotKeyPlatform() {
    for (const auto& registration : Registrations_) Ungrab(registration);
    xcb_flush(X_.Get());
}

void XHotKeyPlatform::EnableXkb() {
    xcb_connection_t* c = X_.Get();
    XcbPtr<xcb_xkb_use_extension_reply_t> use(xcb_xkb_use_extension_reply(
        c, xcb_xkb_use_extension(c, XCB_XKB_MAJOR_VERSION, XCB_XKB_MINOR_VERSION), nullptr));
    // Without XKB, XkbEventBase_ stays 0: HandleEvent then relies on the core MappingNotify, and
    // KeyPressed recognises repeats by their time.
    if (!use || !use->supported) return;
    XkbEventBase_ = xcb_get_extension_data(c, &xcb_xkb_id)->first_event;
    // Auto-repeat then sends presses alone, and the release only when the key goes up.
    constexpr std::uint32_t detectable = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
    XcbPtr<xcb_xkb_per_client_flags_reply_t> flags(xcb_xkb_per_client_flags_reply(
        c, xcb_xkb_per_client_flags(c, XCB_XKB_ID_USE_CORE_KBD, detectable, detectable, 0, 0, 0),
        nullptr));
    // An XKB client gets no core MappingNotify for a new keyboard; ask for XKB's own.
    constexpr std::uint16_t events =
        XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY;
    constexpr std::uint16_t parts =
        XCB_XKB_MAP_PART_KEY_TYPES | XCB_XKB_MAP_PART_KEY_SYMS | XCB_XKB_MAP_PART_MODIFIER_MAP;
    xcb_xkb_select_events(c, XCB_XKB_ID_USE_CORE_KBD, events, 0, events, parts, parts, nullptr);
}

void XHotKeyPlatform::ResolveKeys(Registration& registration) const {
    // Starts from zero because a mapping change resolves the same registration again. Shift and
    // Control have fixed bits, so both together give 0x01 | 0x04 = 0x05; the bits of Alt and Super
    // depend on the server's modifier map and come from Masks_.
    registration.Mask = 0;
    if (registration.Modifiers & kModShift) registration.Mask |= XCB_MOD_MASK_SHIFT;
    if (registration.Modifiers & kModControl) registration.Mask |= XCB_MOD_MASK_CONTROL;
    if (registration.Modifiers & kModAlt) registration.Mask |= Masks_.Alt;
    if (registration.Modifiers & kModWin) registration.Mask |= Masks_.Super;
    registration.Keycodes = KeycodesOfVirtualKey(Symbols_.get(), registration.VirtualKey);
}

// A grab matches the modifier state exactly, so a hotkey grabbed without the lock bits would fail
// while Caps Lock is on. With Num Lock on 0x10 the states are 0, 0x02, 0x10 and 0x12; with no Num
// Lock bit, just the first two.
std::vector<std::uint16_t> XHotKeyPlatform::LockStates() const {
    std::vector<std::uint16_t> states{0, XCB_MOD_MASK_LOCK};
    if (Masks_.NumLock != 0) {
        states.push_back(Masks_.NumLock);
        states.push_back(XCB_MOD_MASK_LOCK | Masks_.NumLock);
    }
    return states;
}

// Leaves out the lock bits: Control with Caps Lock on arrives as 0x06 and is compared as 0x04.
std::uint16_t XHotKeyPlatform::RelevantMask() const {
    return XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | Masks_.Alt | Masks_.Super;
}

bool XHotKeyPlatform::Grab(const Registration& registration) {
    // A key that the current mapping lacks counts as a failed grab.
    if (registration.Keycodes.empty()) return false;
    std::vector<xcb_void_cookie_t> cookies;
    for (xcb_keycode_t keycode : registration.Keycodes)
        for (std::uint16_t lock : LockStates())
            cookies.push_back(xcb_grab_key_checked(X_.Get(), 1, X_.Root(), registration.Mask | lock,
                                                   keycode, XCB_GRAB_MODE_ASYNC,
                                                   XCB_GRAB_MODE_ASYNC));
    // BadAccess: another client holds that combination. Any refusal takes back
    // every grab made, so no half-registered hotkey stays behind.
    bool refused = false;
    // All grabs are sent before the first check, so the checks share one round trip: two keycodes
    // in four lock states make eight requests. The loop goes on after a refusal because each
    // checked request keeps its error until it is fetched.
    for (auto cookie : cookies)
        if (XcbPtr<xcb_generic_error_t> error(xcb_request_check(X_.Get(), cookie)); error)
            refused = true;
    // Ungrabbing the refused combinations too does no harm: the server releases only this client's
    // own grabs.
    if (refused) Ungrab(registration);
    return !refused;
}

// Needs the Keycodes, Mask and Num Lock bit that the grab was made with; after any of them
// changes, the old grabs can no longer be named.
void XHotKeyPlatform::Ungrab(const Registration& registration) {
    for (xcb_keycode_t keycode : registration.Keycodes)
        for (std::uint16_t lock : LockStates())
            xcb_ungrab_key(X_.Get(), keycode, X_.Root(), registration.Mask | lock);
    xcb_flush(X_.Get());
}

bool XHotKeyPlatform::RegisterHotKey(std::uint16_t id, std::uint16_t modifiers,
                                     std::uint16_t virtualKey) {
    // The server would not refuse the same combination twice from one client, as the second grab
    // replaces the first, so duplicates are caught here.
    for (const auto& other : Registrations_)
        if (other.Id == id || (other.Modifiers == modifiers && other.VirtualKey == virtualKey))
            return false;
    Registration registration{id, modifiers, virtualKey, 0, {}};
    ResolveKeys(registration);
    if (!Grab(registration)) return false;
    Registrations_.push_back(std::move(registration));
    return true;
}

bool XHotKeyPlatform::UnregisterHotKey(std::uint16_t id) {
    auto it = std::find_if(Registrations_.begin(), Registrations_.end(),
                           [id](const Registration& r) { return r.Id == id; });
    if (it == Registrations_.end()) return false;
    Ungrab(*it);
    Registrations_.erase(it);
    return true;
}

void XHotKeyPlatform::HandleEvent(const xcb_generic_event_t& event) {
    // The top bit marks events sent by another client and is not part of the type.
    const std::uint8_t type = event.response_type & 0x7F;
    if (type == XCB_KEY_PRESS) {
        const auto& key = reinterpret_cast<const xcb_key_press_event_t&>(event);
        KeyPressed(key.detail, key.state, key.time);
    } else if (type == XCB_KEY_RELEASE) {
        const auto& key = reinterpret_cast<const xcb_key_release_event_t&>(event);
        KeyReleased(key.detail, key.time);
    } else if (type == XCB_MAPPING_NOTIFY) {
        const auto& mapping = reinterpret_cast<const xcb_mapping_notify_event_t&>(event);
        if (mapping.request != XCB_MAPPING_POINTER) MappingChanged();
    } else if (XkbEventBase_ != 0 && type == XkbEventBase_) {
        // Byte 1 of every XKB event names its kind.
        const auto kind = reinterpret_cast<const std::uint8_t*>(&event)[1];
        if (kind == XCB_XKB_NEW_KEYBOARD_NOTIFY || kind == XCB_XKB_MAP_NOTIFY) MappingChanged();
    }
}

void XHotKeyPlatform::KeyPressed(xcb_keycode_t keycode, std::uint16_t state, xcb_timestamp_t time) {
    // Without detectable auto-repeat a repeat is a release and a press of one time.
    const bool repeat =
        Held_.contains(keycode) || (keycode == LastReleasedKey_ && time == LastReleaseTime_);
    Held_.insert(keycode);
    if (repeat) return;
    const std::uint16_t pressed = state & RelevantMask();
    for (const auto& registration : Registrations_) {
        // The match is exact: Control+Shift does not set off a hotkey registered with Control
        // alone.
        if (registration.Mask != pressed) continue;
        if (std::find(registration.Keycodes.begin(), registration.Keycodes.end(), keycode) ==
            registration.Keycodes.end())
            continue;
        ReportPress(registration.Id, registration.Modifiers, registration.VirtualKey);
        return;
    }
}

void XHotKeyPlatform::KeyReleased(xcb_keycode_t keycode, xcb_timestamp_t time) {
    // The modifiers may already be up: any release of the key ends the press.
    Held_.erase(keycode);
    LastReleasedKey_ = keycode;
    LastReleaseTime_ = time;
}

void XHotKeyPlatform::MappingChanged() {
    // Must come before Symbols_ and Masks_ are replaced, while the registrations still describe
    // the grabs in force.
    for (const auto& registration : Registrations_) Ungrab(registration);
    Symbols_.reset(xcb_key_symbols_alloc(X_.Get()));
    Masks_ = ReadModifierMasks(X_.Get(), Symbols_.get());
    Held_.clear();
    std::vector<std::uint16_t> lost;
    for (auto& registration : Registrations_) {
        ResolveKeys(registration);
        // A registration that fails stays in the list, so the next mapping change tries it again.
        if (!Grab(registration)) lost.push_back(registration.Id);
    }
    // Told once the list is no longer walked: the handler may release registrations.
    if (OnGrabLost)
        for (std::uint16_t id : lost) OnGrabLost(id);
    if (OnKeyboardChanged) OnKeyboardChanged();
}

}  // namespace kippwerk
