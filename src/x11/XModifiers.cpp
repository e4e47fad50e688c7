/*
 * Finds the bits by walking the server's modifier mapping from Mod1 to Mod5 and turning each
 * keycode into keysyms through the caller's symbol table. The lowest modifier that carries a key
 * wins, and without a reply the struct's defaults are returned.
 */
#include "XModifiers.h"

#define XK_MISCELLANY
#include <X11/keysym.h>

#include "XConnection.h"

namespace kippwerk {

ModifierMasks ReadModifierMasks(xcb_connection_t* connection, xcb_key_symbols_t* symbols) {
    ModifierMasks masks;
    XcbPtr<xcb_get_modifier_mapping_reply_t> reply(
        xcb_get_modifier_mapping_reply(connection, xcb_get_modifier_mapping(connection), nullptr));
    if (!reply) return masks;
    const xcb_keycode_t* keycodes = xcb_get_modifier_mapping_keycodes(reply.get());
    const int perModifier = reply->keycodes_per_modifier;
    bool altFound = false, superFound = false;
    // Shift, Lock and Control are fixed; Num Lock, Alt and Super sit on Mod1-Mod5.
    for (int modifier = 3; modifier < 8; ++modifier) {
        const auto mask = static_cast<std::uint16_t>(1u << modifier);
        for (int k = 0; k < perModifier; ++k) {
            // The table is flat, one row of perModifier slots for each modifier, with 0 in unused
            // slots. With 4 slots, Mod2 is row 4: its keycodes start at index 16 and its mask is 1
            // << 4, or 0x10.
            const xcb_keycode_t keycode = keycodes[modifier * perModifier + k];
            if (keycode == 0) continue;
            for (int column = 0; column < 4; ++column) {
                const xcb_keysym_t sym = xcb_key_symbols_get_keysym(symbols, keycode, column);
                if (sym == XK_Num_Lock && masks.NumLock == 0) masks.NumLock = mask;
                if ((sym == XK_Alt_L || sym == XK_Alt_R) && !altFound) {
                    masks.Alt = mask;
                    altFound = true;
                }
                if ((sym == XK_Super_L || sym == XK_Super_R) && !superFound) {
                    masks.Super = mask;
                    superFound = true;
                }
            }
        }
    }
    return masks;
}

}  // namespace kippwerk
