/*
 * Links a virtual key to two things: the X keysym it stands for, and its place on a US keyboard as
 * an evdev keycode. Keysyms come from arithmetic on contiguous ranges or from kKeys; places come
 * from kPlaces for punctuation and kRows for letters and digits, and the same tables are read in
 * both directions. Names start from a keysym: its visible character if it has one, otherwise the
 * name of the virtual key that the ranges or kKeys lead back to. The tables are constant, so the
 * functions share no changing state.
 */
#include "KeySymTable.h"

#define XK_MISCELLANY
#define XK_LATIN1
#include <X11/XF86keysym.h>
#include <X11/keysym.h>

#include <xkbcommon/xkbcommon.h>

#include <QString>
#include <array>
#include <string_view>
#include <utility>

#include "GermanKeyNames.h"
#include "UsKeyNames.h"

namespace kippwerk {
namespace {

// One virtual key and its keysym. A virtual key appears once in kKeys, but a keysym may appear
// twice, as XK_Shift_L does for 0x10 and 0xA0.
struct KeyEntry {
    std::uint32_t VirtualKey;
    KeySym Sym;
};

// Keys whose keysym is not simply their ASCII character.
constexpr std::array kKeys{
    KeyEntry{0x08, XK_BackSpace},
    KeyEntry{0x09, XK_Tab},
    KeyEntry{0x0C, XK_KP_Begin},
    KeyEntry{0x0D, XK_Return},
    KeyEntry{0x10, XK_Shift_L},
    KeyEntry{0x11, XK_Control_L},
    KeyEntry{0x12, XK_Alt_L},
    KeyEntry{0x13, XK_Pause},
    KeyEntry{0x14, XK_Caps_Lock},
    KeyEntry{0x1B, XK_Escape},
    KeyEntry{0x20, XK_space},
    KeyEntry{0x21, XK_Prior},
    KeyEntry{0x22, XK_Next},
    KeyEntry{0x23, XK_End},
    KeyEntry{0x24, XK_Home},
    KeyEntry{0x25, XK_Left},
    KeyEntry{0x26, XK_Up},
    KeyEntry{0x27, XK_Right},
    KeyEntry{0x28, XK_Down},
    KeyEntry{0x2C, XK_Print},
    KeyEntry{0x2D, XK_Insert},
    KeyEntry{0x2E, XK_Delete},
    KeyEntry{0x5B, XK_Super_L},
    KeyEntry{0x5C, XK_Super_R},
    KeyEntry{0x5D, XK_Menu},
    KeyEntry{0x6A, XK_KP_Multiply},
    KeyEntry{0x6B, XK_KP_Add},
    KeyEntry{0x6D, XK_KP_Subtract},
    KeyEntry{0x6E, XK_KP_Decimal},
    KeyEntry{0x6F, XK_KP_Divide},
    KeyEntry{0x90, XK_Num_Lock},
    KeyEntry{0x91, XK_Scroll_Lock},
    KeyEntry{0xA0, XK_Shift_L},
    KeyEntry{0xA1, XK_Shift_R},
    KeyEntry{0xA2, XK_Control_L},
    KeyEntry{0xA3, XK_Control_R},
    KeyEntry{0xA4, XK_Alt_L},
    KeyEntry{0xA5, XK_Alt_R},
    KeyEntry{0xA6, XF86XK_Back},
    KeyEntry{0xA7, XF86XK_Forward},
    KeyEntry{0xA8, XF86XK_Refresh},
    KeyEntry{0xA9, XF86XK_Stop},
    KeyEntry{0xAA, XF86XK_Search},
    KeyEntry{0xAB, XF86XK_Favorites},
    KeyEntry{0xAC, XF86XK_HomePage},
    KeyEntry{0xAD, XF86XK_AudioMute},
    KeyEntry{0xAE, XF86XK_AudioLowerVolume},
    KeyEntry{0xAF, XF86XK_AudioRaiseVolume},
    KeyEntry{0xB0, XF86XK_AudioNext},
    KeyEntry{0xB1, XF86XK_AudioPrev},
    KeyEntry{0xB2, XF86XK_AudioStop},
    KeyEntry{0xB3, XF86XK_AudioPlay},
    KeyEntry{0xB4, XF86XK_Mail},
    KeyEntry{0xB5, XF86XK_AudioMedia},
    KeyEntry{0xB6, XF86XK_MyComputer},
    KeyEntry{0xB7, XF86XK_Calculator},
    KeyEntry{0xBA, XK_semicolon},
    KeyEntry{0xBB, XK_equal},
    KeyEntry{0xBC, XK_comma},
    KeyEntry{0xBD, XK_minus},
    KeyEntry{0xBE, XK_period},
    KeyEntry{0xBF, XK_slash},
    KeyEntry{0xC0, XK_grave},
    KeyEntry{0xDB, XK_bracketleft},
    KeyEntry{0xDC, XK_backslash},
    KeyEntry{0xDD, XK_bracketright},
    KeyEntry{0xDE, XK_apostrophe},
};

// Both ends of each range are inclusive. The offset from the first key carries over to the
// keysyms, which are contiguous too.
constexpr std::uint32_t kF1 = 0x70, kF24 = 0x87, kNumpad0 = 0x60, kNumpad9 = 0x69;

// Null when the key is not in the table; otherwise a pointer into kKeys, valid for the whole run.
const KeyEntry* FindVirtualKey(std::uint32_t virtualKey) {
    for (const auto& entry : kKeys)
        if (entry.VirtualKey == virtualKey) return &entry;
    return nullptr;
}

}  // namespace

// The ranges are tested before the table, which holds none of their keys. 0x74 is 4 past kF1 and
// gives XK_F5; 0x65 is 5 past kNumpad0 and gives XK_KP_5.
KeySym KeySymOfVirtualKey(std::uint32_t virtualKey) {
    // For digits the virtual key, the ASCII code and the keysym are the same number.
    if ((virtualKey >= '0' && virtualKey <= '9')) return virtualKey;
    // Letters map to the lower-case keysym, the one on a key's plain level: 'C' is 2 past 'A' and
    // gives XK_c.
    if (virtualKey >= 'A' && virtualKey <= 'Z') return virtualKey - 'A' + XK_a;
    if (virtualKey >= kF1 && virtualKey <= kF24) return XK_F1 + (virtualKey - kF1);
    if (virtualKey >= kNumpad0 && virtualKey <= kNumpad9) return XK_KP_0 + (virtualKey - kNumpad0);
    const KeyEntry* entry = FindVirtualKey(virtualKey);
    return entry ? entry->Sym : kNoKeySym;
}

namespace {

// The keyboard's rows, left to right, each with the keycode of its first key.
constexpr std::array<std::pair<std::string_view, std::uint8_t>, 4> kRows{{
    {"1234567890", 10},
    {"QWERTYUIOP", 24},
    {"ASDFGHJKL", 38},
    {"ZXCVBNM", 52},
}};

// The punctuation keys' places: virtual key and keycode.
constexpr std::array<std::pair<std::uint32_t, std::uint8_t>, 12> kPlaces{{
    {0xBD, 20},  // - (ß on a German keyboard)
    {0xBB, 21},  // =
    {0xDB, 34},  // [ (Ü)
    {0xDD, 35},  // ]
    {0xBA, 47},  // ; (Ö)
    {0xDE, 48},  // ' (Ä)
    {0xC0, 49},  // `
    {0xDC, 51},  // \ (#)
    {0xBC, 59},  // ,
    {0xBE, 60},  // .
    {0xBF, 61},  // /
    {0xE2, 94},  // the key beside the left Shift
}};

}  // namespace

// A letter or digit gets its row's first keycode plus its index in the row: 'E' is at index 2 of
// the row that starts at 24, so its keycode is 26.
std::uint8_t UsKeyPosition(std::uint32_t virtualKey) {
    for (const auto& [key, keycode] : kPlaces)
        if (key == virtualKey) return keycode;
    // Without this check the cast to char below could cut a larger value down to a letter: 0x141
    // would become 'A'. Below 0x80, numpad keys such as 0x61 have the codes of lower-case letters,
    // so the rows must stay in capitals to leave them unmatched.
    if (virtualKey >= 0x80) return 0;
    for (const auto& [keys, first] : kRows)
        if (auto at = keys.find(static_cast<char>(virtualKey)); at != std::string_view::npos)
            return static_cast<std::uint8_t>(first + at);
    return 0;
}

// The inverse of UsKeyPosition: keycode 26 is 2 past 24, and index 2 of that row is 'E'. The
// places and rows share no keycode, so a keycode has one answer at most.
std::uint32_t VirtualKeyAtUsPosition(std::uint8_t keycode) {
    for (const auto& [key, place] : kPlaces)
        if (place == keycode) return key;
    for (const auto& [keys, first] : kRows)
        if (keycode >= first && keycode < first + keys.size())
            return static_cast<unsigned char>(keys[keycode - first]);
    return 0;
}

// KeycodesOfVirtualKey uses this to skip the keysym lookup, so a key listed in kPlaces is found by
// its place even if kKeys has a keysym for it.
bool IsPlaceKey(std::uint32_t virtualKey) {
    for (const auto& [key, keycode] : kPlaces)
        if (key == virtualKey) return true;
    return false;
}

std::string KeySymName(KeySym keysym, bool german) {
    // The character it types, where that is one that can be seen.
    if (const char32_t character = xkb_keysym_to_utf32(keysym); character > U' ') {
        // Characters up to the space, such as those of Return, Escape and the space bar, have
        // already been passed over and get a key name below.
        const QString text = QString::fromUcs4(&character, 1);
        // A capital that is two letters ("SS" for "ß") would name two keys.
        const QString upper = text.toUpper();
        // Delete gets this far as U+007F, but that is not printable, so it also falls through to
        // the key names.
        if (text.at(0).isPrint()) return (upper.size() == text.size() ? upper : text).toStdString();
    }
    // A German name that comes back empty falls back to the US one.
    const auto name = [german](std::uint32_t virtualKey) {
        const std::string germanName = german ? GermanKeyName(virtualKey) : std::string();
        return germanName.empty() ? UsKeyName(virtualKey) : germanName;
    };
    // The reverse of the range step in KeySymOfVirtualKey: XK_F5 leads back to 0x74.
    if (keysym >= XK_F1 && keysym <= XK_F24) return name(kF1 + (keysym - XK_F1));
    if (keysym >= XK_KP_0 && keysym <= XK_KP_9) return name(kNumpad0 + (keysym - XK_KP_0));
    // The first match wins, so the order of kKeys matters: XK_Shift_L is named as 0x10, not as
    // 0xA0.
    for (const auto& entry : kKeys)
        if (entry.Sym == keysym) return name(entry.VirtualKey);
    return "";
}

}  // namespace kippwerk
