#pragma once
// Which X modifier bits Num Lock, Alt and Super are mapped to.

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdint>

namespace kippwerk {

struct ModifierMasks {
    std::uint16_t NumLock = 0;  // 0 when no modifier carries Num Lock
    std::uint16_t Alt = XCB_MOD_MASK_1;
    std::uint16_t Super = XCB_MOD_MASK_4;
};

// Read from the server's modifier mapping; the usual bits where a key is not mapped.
ModifierMasks ReadModifierMasks(xcb_connection_t* connection, xcb_key_symbols_t* symbols);

}  // namespace kippwerk
