#include "HotKeyCode.h"

namespace kippwerk {

SplitCode SplitHotKeyCode(std::uint32_t code) {
    std::uint16_t modifiers = 0;
    if (code & kWinBit) modifiers += MOD_WIN;
    if (code & kAltBit) modifiers += MOD_ALT;
    if (code & kCtrlBit) modifiers += MOD_CONTROL;
    if (code & kShiftBit) modifiers += MOD_SHIFT;
    return {modifiers, static_cast<std::uint16_t>(code & 0xFF)};
}

std::uint32_t HotKeyCodeFromMessage(std::uint32_t lParam) {
    const std::uint32_t flags = lParam & 0xFFFF;
    std::uint32_t code = 0;
    if (flags & MOD_SHIFT) code += kShiftBit;
    if (flags & MOD_CONTROL) code += kCtrlBit;
    if (flags & MOD_ALT) code += kAltBit;
    if (flags & MOD_WIN) code += kWinBit;
    // The whole 16-bit key, not cut to a byte: a key above 0xFF then matches no entry.
    return code + (lParam >> 16);
}

std::uint32_t HotKeyMessageLParam(std::uint16_t modifiers, std::uint16_t virtualKey) {
    return static_cast<std::uint32_t>(modifiers) | (static_cast<std::uint32_t>(virtualKey) << 16);
}

std::string HotKeyAtomName(std::uint32_t code) {
    return "HotKeyManagerHotKey" + std::to_string(code);
}

}  // namespace kippwerk
