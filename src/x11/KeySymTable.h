#pragma once
// Virtual keys as X keysyms, and the names that the US English layout of
// Windows gives them.

#include <cstdint>
#include <string>

namespace kippwerk {

using KeySym = std::uint32_t;
inline constexpr KeySym kNoKeySym = 0;

// The keysym that stands for a virtual key; kNoKeySym for keys without one.
KeySym KeySymOfVirtualKey(std::uint32_t virtualKey);

// The US English name of a virtual key ("T", "F1", "Page Up"); empty when it
// has none, as for the browser and media keys.
std::string UsKeyName(std::uint32_t virtualKey);

// The X keycode of the key that a letter or digit has on a US keyboard (evdev
// numbering), for layouts without that character, where the virtual key
// stands for the key's place as on Windows; 0 for other keys.
std::uint8_t UsKeyPosition(std::uint32_t virtualKey);

// The name of a keysym of the active layout: the character it types, in capitals,
// or the US English name of its key; empty when it has neither.
std::string KeySymName(KeySym keysym);

}  // namespace kippwerk
