#include "XKeyboardLayouts.h"

#include "XcbXkb.h"

#include "KeySymTable.h"
#include "UsKeyNames.h"

namespace kippwerk {

XKeyboardLayouts::XKeyboardLayouts(XConnection& x)
    : X_(x), Symbols_(xcb_key_symbols_alloc(x.Get()), xcb_key_symbols_free) {}

std::uint32_t XKeyboardLayouts::ScanCode(std::uint32_t virtualKey) {
    const KeySym sym = KeySymOfVirtualKey(virtualKey);
    XcbPtr<xcb_keycode_t> keycodes(
        sym == kNoKeySym ? nullptr : xcb_key_symbols_get_keycode(Symbols_.get(), sym));
    if (keycodes && *keycodes != XCB_NO_SYMBOL) return *keycodes;
    return UsKeyPosition(virtualKey);
}

std::uint32_t XKeyboardLayouts::ScanCodeIn(std::uint32_t virtualKey, LayoutHandle layout) {
    if (layout == kUsEnglishLayout)
        return virtualKey <= 0xFF && !UsKeyName(virtualKey).empty() ? virtualKey : 0;
    return ScanCode(virtualKey);
}

std::string XKeyboardLayouts::KeyNameText(std::uint32_t value) {
    const std::uint32_t code = (value >> 16) & 0xFF;
    if (code == 0) return "";
    if (Current_ == kUsEnglishLayout) return UsKeyName(code);
    const auto keycode = static_cast<xcb_keycode_t>(code);
    const int column = ActiveColumn();
    xcb_keysym_t sym = xcb_key_symbols_get_keysym(Symbols_.get(), keycode, column);
    if (sym == XCB_NO_SYMBOL) sym = xcb_key_symbols_get_keysym(Symbols_.get(), keycode, 0);
    return KeySymName(sym);
}

LayoutHandle XKeyboardLayouts::LoadLayout(const std::string& id, std::uint32_t) {
    return id == kEnglishLayoutId ? kUsEnglishLayout : 0;
}

std::vector<LayoutHandle> XKeyboardLayouts::LoadedLayouts(int maxCount) {
    std::vector<LayoutHandle> layouts{kActiveLayout, kUsEnglishLayout};
    if (maxCount >= 0 && layouts.size() > static_cast<std::size_t>(maxCount))
        layouts.resize(static_cast<std::size_t>(maxCount));
    return layouts;
}

int XKeyboardLayouts::ActiveColumn() {
    xcb_connection_t* c = X_.Get();
    XcbPtr<xcb_xkb_use_extension_reply_t> use(xcb_xkb_use_extension_reply(
        c, xcb_xkb_use_extension(c, XCB_XKB_MAJOR_VERSION, XCB_XKB_MINOR_VERSION), nullptr));
    if (!use || !use->supported) return 0;
    XcbPtr<xcb_xkb_get_state_reply_t> state(
        xcb_xkb_get_state_reply(c, xcb_xkb_get_state(c, XCB_XKB_ID_USE_CORE_KBD), nullptr));
    // The core keyboard map lists two levels per group.
    return state ? state->group * 2 : 0;
}

}  // namespace kippwerk
