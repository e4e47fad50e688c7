/*
 * Converts between the 32-bit code, the flags-and-key pair used to register, and the LParam of a
 * press, testing the modifiers one by one because code and flags order them differently.
 */
#include "HotKeyCode.h"

namespace kippwerk {

SplitCode SplitHotKeyCode(std::uint32_t code) {
    std::uint16_t modifiers = 0;
    if (code & kWinBit) modifiers += kModWin;
    if (code & kAltBit) modifiers += kModAlt;
    if (code & kCtrlBit) modifiers += kModControl;
    if (code & kShiftBit) modifiers += kModShift;
    // 0xC054 has the Alt and Ctrl bits, so it gives flags 1 + 2 = 3 and key 0x54.
    return {modifiers, static_cast<std::uint16_t>(code & 0xFF)};
}

std::uint32_t HotKeyCodeFromMessage(std::uint32_t lParam) {
    const std::uint32_t flags = lParam & 0xFFFF;
    std::uint32_t code = 0;
    if (flags & kModShift) code += kShiftBit;
    if (flags & kModControl) code += kCtrlBit;
    if (flags & kModAlt) code += kAltBit;
    if (flags & kModWin) code += kWinBit;
    // The whole 16-bit key, not cut to a byte: a key above 0xFF then matches no entry.
    return code + (lParam >> 16);
}

std::uint32_t HotKeyMessageLParam(std::uint16_t modifiers, std::uint16_t virtualKey) {
    return static_cast<std::uint32_t>(modifiers) | (static_cast<std::uint32_t>(virtualKey) << 16);
}

std::string HotKeyAtomName(std::uint32_t code) {
    // For 0xC054 the name ends in 49236.
    return "HotKeyManagerHotKey" + std::to_string(code);
}

}  // namespace kippwerk
