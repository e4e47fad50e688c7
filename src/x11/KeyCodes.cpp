/*
 * Turns virtual keys into keycodes of the given keyboard map, and typed characters back into
 * virtual keys. Letters, digits and named keys are looked up by keysym first, with the US place as
 * the fallback. The way back starts from the place and repeats the forward lookup to check that
 * both agree.
 */
#include "KeyCodes.h"

#include <xkbcommon/xkbcommon.h>

#include <algorithm>

#include "KeySymTable.h"
#include "XConnection.h"

namespace kippwerk {

std::vector<xcb_keycode_t> KeycodesOfVirtualKey(xcb_key_symbols_t* symbols,
                                                std::uint32_t virtualKey) {
    std::vector<xcb_keycode_t> keycodes;
    const KeySym sym = IsPlaceKey(virtualKey) ? kNoKeySym : KeySymOfVirtualKey(virtualKey);
    XcbPtr<xcb_keycode_t> found(sym == kNoKeySym ? nullptr
                                                 : xcb_key_symbols_get_keycode(symbols, sym));
    for (const xcb_keycode_t* k = found.get(); k && *k != XCB_NO_SYMBOL; ++k)
        if (std::find(keycodes.begin(), keycodes.end(), *k) == keycodes.end())
            keycodes.push_back(*k);
    if (keycodes.empty()) {
        if (const auto position = UsKeyPosition(virtualKey); position != 0)
            keycodes.push_back(position);
    }
    return keycodes;
}

std::optional<std::uint32_t> VirtualKeyTyping(xcb_connection_t* c, xcb_key_symbols_t* symbols,
                                              char32_t character, int column) {
    const xkb_keysym_t sym = xkb_utf32_to_keysym(character);
    if (sym == XKB_KEY_NoSymbol) return std::nullopt;
    // "Ä" and "ä" name the same key.
    const xkb_keysym_t lower = xkb_keysym_to_lower(sym);
    const xcb_setup_t* setup = xcb_get_setup(c);
    // Every key is tried at the plain level before the Shift level, so a key that types the
    // character unshifted wins.
    for (int level : {column, column + 1}) {
        // The counter is an int because max_keycode can be 255, where an 8-bit counter would wrap
        // and never end.
        for (int keycode = setup->min_keycode; keycode <= setup->max_keycode; ++keycode) {
            const auto key = static_cast<xcb_keycode_t>(keycode);
            const xcb_keysym_t found = xcb_key_symbols_get_keysym(symbols, key, level);
            if (found == XCB_NO_SYMBOL || (found != sym && found != lower)) continue;
            const std::uint32_t virtualKey = VirtualKeyAtUsPosition(key);
            if (virtualKey == 0) return std::nullopt;
            // On a French layout "a" is on keycode 24, the US place of Q, but Q's keysym is found
            // on keycode 38: no virtual key is returned.
            const auto back = KeycodesOfVirtualKey(symbols, virtualKey);
            if (std::find(back.begin(), back.end(), key) == back.end()) return std::nullopt;
            return virtualKey;
        }
    }
    return std::nullopt;
}

}  // namespace kippwerk
