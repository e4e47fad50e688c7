/*
 * Writes a key combination as a GTK accelerator: the modifiers in the order of their table, then
 * the keysym name of the key. KeySymName decides whether there is a result at all, since a key
 * without a name cannot be grabbed by name. GnomeGrabName stands apart and turns a combination's
 * code into the name of its grab.
 */
#include "GnomeAccelerator.h"

#include <array>
#include <string_view>
#include <utility>

#include "HotKeyCode.h"
#include "UsKeyNames.h"

namespace kippwerk {
namespace {

// Keysym names of the keys whose US name is not their keysym's.
constexpr std::array<std::pair<std::uint16_t, std::string_view>, 52> kKeySymNames{{
    {0x08, "BackSpace"},
    {0x09, "Tab"},
    {0x0D, "Return"},
    {0x13, "Pause"},
    {0x14, "Caps_Lock"},
    {0x1B, "Escape"},
    {0x20, "space"},
    {0x21, "Page_Up"},
    {0x22, "Page_Down"},
    {0x23, "End"},
    {0x24, "Home"},
    {0x25, "Left"},
    {0x26, "Up"},
    {0x27, "Right"},
    {0x28, "Down"},
    {0x2C, "Print"},
    {0x2D, "Insert"},
    {0x2E, "Delete"},
    {0x5D, "Menu"},
    {0x6A, "KP_Multiply"},
    {0x6B, "KP_Add"},
    {0x6D, "KP_Subtract"},
    {0x6E, "KP_Decimal"},
    {0x6F, "KP_Divide"},
    {0x90, "Num_Lock"},
    {0x91, "Scroll_Lock"},
    {0xA6, "XF86Back"},
    {0xA7, "XF86Forward"},
    {0xA8, "XF86Reload"},
    {0xA9, "XF86Stop"},
    {0xAA, "XF86Search"},
    {0xAB, "XF86Favorites"},
    {0xAC, "XF86HomePage"},
    {0xAD, "XF86AudioMute"},
    {0xAE, "XF86AudioLowerVolume"},
    {0xAF, "XF86AudioRaiseVolume"},
    {0xB0, "XF86AudioNext"},
    {0xB1, "XF86AudioPrev"},
    {0xB2, "XF86AudioStop"},
    {0xB3, "XF86AudioPlay"},
    {0xB4, "XF86Mail"},
    {0xBA, "semicolon"},
    {0xBB, "equal"},
    {0xBC, "comma"},
    {0xBD, "minus"},
    {0xBE, "period"},
    {0xBF, "slash"},
    {0xC0, "grave"},
    {0xDB, "bracketleft"},
    {0xDC, "backslash"},
    {0xDD, "bracketright"},
    {0xDE, "apostrophe"},
}};

// In GTK's own order.
constexpr std::array<std::pair<std::uint16_t, std::string_view>, 4> kModifierNames{{
    {kModShift, "<Shift>"},
    {kModControl, "<Control>"},
    {kModAlt, "<Alt>"},
    {kModWin, "<Super>"},
}};

// Both ranges are inclusive and without gaps, so KeySymName can test their ends and count from the
// first key.
constexpr std::uint16_t kNumpad0 = 0x60, kNumpad9 = 0x69, kF1 = 0x70, kF24 = 0x87;

std::optional<std::string> KeySymName(std::uint16_t virtualKey) {
    // Letters and digits are named by their character, the letters in small
    // type as their keysyms are; the function keys by their US names.
    const std::string us = UsKeyName(virtualKey);
    // Setting bit 0x20 makes a capital small ('T' 0x54 becomes 't' 0x74) and leaves digits alone,
    // as 0x30 to 0x39 have it already. front() relies on UsKeyName returning a name for each of
    // these keys.
    if ((virtualKey >= '0' && virtualKey <= '9') || (virtualKey >= 'A' && virtualKey <= 'Z'))
        return std::string(1, static_cast<char>(us.front() | 0x20));
    if (virtualKey >= kF1 && virtualKey <= kF24) return us;
    // The digit is the distance from the first key: 0x65 gives "KP_5".
    if (virtualKey >= kNumpad0 && virtualKey <= kNumpad9)
        return "KP_" + std::to_string(virtualKey - kNumpad0);
    for (const auto& [key, name] : kKeySymNames)
        if (key == virtualKey) return std::string(name);
    // Modifier keys end up here, as they are in neither the ranges nor the table.
    return std::nullopt;
}

}  // namespace

std::optional<std::string> GnomeAccelerator(std::uint16_t modifiers, std::uint16_t virtualKey) {
    // Asked first, so that modifiers are never returned without a key.
    const auto key = KeySymName(virtualKey);
    if (!key) return std::nullopt;
    // Shift and Win with 0x21 give "<Shift><Super>Page_Up". Bits of `modifiers` outside the table
    // leave no trace in the text.
    std::string accelerator;
    for (const auto& [bit, name] : kModifierNames)
        if ((modifiers & bit) != 0) accelerator += name;
    return accelerator + *key;
}

// The code is written in decimal, so different codes give different names: 65 becomes
// "kippwerk-65".
std::string GnomeGrabName(std::uint32_t code) {
    return "kippwerk-" + std::to_string(code);
}

}  // namespace kippwerk
