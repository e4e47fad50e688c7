#pragma once
// The message record handed to a hidden window's handler.

#include <cstdint>

namespace kippwerk {

inline constexpr std::uint32_t WM_HOTKEY_MESSAGE = 0x0312;

struct TMessage {
    std::uint32_t Msg = 0;
    std::uintptr_t WParam = 0;
    std::intptr_t LParam = 0;
    std::intptr_t Result = 0;
};

}  // namespace kippwerk
