#pragma once
// The 32-bit hotkey code through which the program names a key combination:
// virtual key in bits 0-7, Shift 0x2000, Ctrl 0x4000, Alt 0x8000, Win 0x10000,
// every other bit spare (it travels with the code but is never registered).

#include <cstdint>
#include <string>

namespace kippwerk {

inline constexpr std::uint32_t kShiftBit = 0x2000;
inline constexpr std::uint32_t kCtrlBit = 0x4000;
inline constexpr std::uint32_t kAltBit = 0x8000;
inline constexpr std::uint32_t kWinBit = 0x10000;

// The modifier flags of a hotkey registration and of a hotkey message.
inline constexpr std::uint16_t kModAlt = 1;
inline constexpr std::uint16_t kModControl = 2;
inline constexpr std::uint16_t kModShift = 4;
inline constexpr std::uint16_t kModWin = 8;

struct SplitCode {
    std::uint16_t Modifiers;
    std::uint16_t VirtualKey;
    bool operator==(const SplitCode&) const = default;
};

// Registration flags and virtual key of a code; spare bits are dropped.
SplitCode SplitHotKeyCode(std::uint32_t code);

// The code that a hotkey message names: modifier flags in the low 16 bits of
// its LParam, the whole 16-bit virtual key in the high 16 bits.
std::uint32_t HotKeyCodeFromMessage(std::uint32_t lParam);

// The message LParam for a press of the given flags and key (the inverse of the above).
std::uint32_t HotKeyMessageLParam(std::uint16_t modifiers, std::uint16_t virtualKey);

// "HotKeyManagerHotKey" and the code in decimal: one atom per code, in every process.
std::string HotKeyAtomName(std::uint32_t code);

}  // namespace kippwerk
