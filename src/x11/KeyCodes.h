#pragma once
// Virtual keys as the keys of the current X keyboard map, both ways.

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace kippwerk {

// The keys of a virtual key: those whose symbols carry its keysym; a
// punctuation key, and a letter or digit that the layout lacks, by its US place.
std::vector<xcb_keycode_t> KeycodesOfVirtualKey(xcb_key_symbols_t* symbols,
                                                std::uint32_t virtualKey);

// The virtual key of the key that types a character in the given column of
// the map (the active group's plain level) or the one beside it (its Shift
// level); nothing when no key does, or when the key has no virtual key that
// leads back to it.
std::optional<std::uint32_t> VirtualKeyTyping(xcb_connection_t* c, xcb_key_symbols_t* symbols,
                                              char32_t character, int column);

}  // namespace kippwerk
