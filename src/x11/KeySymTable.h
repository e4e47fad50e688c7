#pragma once
// Virtual keys as X keysyms and as places on the keyboard, and the names of
// the keysyms of the active layout.

#include <cstdint>
#include <string>

namespace kippwerk {

using KeySym = std::uint32_t;
inline constexpr KeySym kNoKeySym = 0;

// The keysym that stands for a virtual key; kNoKeySym for keys without one.
KeySym KeySymOfVirtualKey(std::uint32_t virtualKey);

// The X keycode of the key that a letter, digit or punctuation key has on a US
// keyboard (evdev numbering), for layouts without that character, where the
// virtual key stands for the key's place as on Windows; 0 for other keys.
std::uint8_t UsKeyPosition(std::uint32_t virtualKey);

// The virtual key whose US place is the keycode; 0 for keycodes outside the
// letters, digits and punctuation.
std::uint32_t VirtualKeyAtUsPosition(std::uint8_t keycode);

// Punctuation keys carry other characters on other layouts: their virtual key
// names the key's place, never a character.
bool IsPlaceKey(std::uint32_t virtualKey);

// The name of a keysym of the active layout: the character it types, in capitals,
// or the name of its key, German where the layout is German, US English otherwise;
// empty when it has neither.
std::string KeySymName(KeySym keysym, bool german = false);

}  // namespace kippwerk
