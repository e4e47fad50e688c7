/*
 * Answers questions about scan codes and key names for two layouts: the server's live keyboard and
 * a built-in US English one. For the live layout a scan code is an X keycode, for the US one it is
 * the virtual key itself, and KeyNameText uses Current_ to decide how to read it. Symbols and the
 * XKB group are fetched anew for each query, so a changed mapping needs no notice here, at the
 * price of round trips to the server.
 */
#include "XKeyboardLayouts.h"

#include "XcbXkb.h"

#include <bit>
#include <string_view>

#include "KeyCodes.h"
#include "KeySymTable.h"
#include "UsKeyNames.h"

namespace kippwerk {

XKeyboardLayouts::XKeyboardLayouts(XConnection& x) : X_(x) {}

XKeyboardLayouts::Symbols XKeyboardLayouts::CurrentSymbols() const {
    return Symbols(xcb_key_symbols_alloc(X_.Get()), xcb_key_symbols_free);
}

std::uint32_t XKeyboardLayouts::ScanCode(std::uint32_t virtualKey) {
    const auto keycodes = KeycodesOfVirtualKey(CurrentSymbols().get(), virtualKey);
    // Several keycodes may carry the key; the first one stands for it, and 0 means that none does.
    return keycodes.empty() ? 0 : keycodes.front();
}

std::uint32_t XKeyboardLayouts::ScanCodeIn(std::uint32_t virtualKey, LayoutHandle layout) {
    // KeyNameText reads back eight bits, so larger values have no scan code here.
    if (layout == kUsEnglishLayout)
        return virtualKey <= 0xFF && !UsKeyName(virtualKey).empty() ? virtualKey : 0;
    return ScanCode(virtualKey);
}

std::string XKeyboardLayouts::KeyNameText(std::uint32_t value) {
    // The code sits in bits 16 to 23: 0x00260000 gives 0x26, keycode 38.
    const std::uint32_t code = (value >> 16) & 0xFF;
    if (code == 0) return "";
    if (Current_ == kUsEnglishLayout) return UsKeyName(code);
    const auto keycode = static_cast<xcb_keycode_t>(code);
    const Symbols symbols = CurrentSymbols();
    xcb_keysym_t sym = xcb_key_symbols_get_keysym(symbols.get(), keycode, ActiveColumn());
    // A key with no symbol in the active group is named by its first one.
    if (sym == XCB_NO_SYMBOL) sym = xcb_key_symbols_get_keysym(symbols.get(), keycode, 0);
    return KeySymName(sym, GermanLayout());
}

LayoutHandle XKeyboardLayouts::LoadLayout(const std::string& id, std::uint32_t) {
    return id == kEnglishLayoutId ? kUsEnglishLayout : 0;
}

std::vector<LayoutHandle> XKeyboardLayouts::LoadedLayouts(int maxCount) {
    std::vector<LayoutHandle> layouts{kActiveLayout, kUsEnglishLayout};
    // A negative maxCount means no limit; 1 keeps just the active layout.
    if (maxCount >= 0 && layouts.size() > static_cast<std::size_t>(maxCount))
        layouts.resize(static_cast<std::size_t>(maxCount));
    return layouts;
}

std::optional<std::uint32_t> XKeyboardLayouts::KeyOfCharacter(char32_t character) {
    return VirtualKeyTyping(X_.Get(), CurrentSymbols().get(), character, ActiveColumn());
}

int XKeyboardLayouts::ActiveGroup() {
    xcb_connection_t* c = X_.Get();
    // XKB requests are valid only after the client has negotiated the extension.
    XcbPtr<xcb_xkb_use_extension_reply_t> use(xcb_xkb_use_extension_reply(
        c, xcb_xkb_use_extension(c, XCB_XKB_MAJOR_VERSION, XCB_XKB_MINOR_VERSION), nullptr));
    if (!use || !use->supported) return 0;
    XcbPtr<xcb_xkb_get_state_reply_t> state(
        xcb_xkb_get_state_reply(c, xcb_xkb_get_state(c, XCB_XKB_ID_USE_CORE_KBD), nullptr));
    return state ? state->group : 0;
}

int XKeyboardLayouts::ActiveColumn() {
    // The core keyboard map lists two levels per group.
    return ActiveGroup() * 2;
}

bool XKeyboardLayouts::GermanLayout() {
    xcb_connection_t* c = X_.Get();
    const int group = ActiveGroup();
    XcbPtr<xcb_xkb_get_names_reply_t> names(xcb_xkb_get_names_reply(
        c, xcb_xkb_get_names(c, XCB_XKB_ID_USE_CORE_KBD, XCB_XKB_NAME_DETAIL_GROUP_NAMES),
        nullptr));
    // Only the groups with a name are listed, in the order of their bits.
    if (!names || group > 3 || !(names->groupNames & (1u << group))) return false;
    // Counts the named groups below this one: with groupNames 0b1011 and group 3, bits 0 and 1 are
    // set, so its name is at index 2.
    const int index = std::popcount(static_cast<unsigned>(names->groupNames & ((1u << group) - 1)));
    xcb_xkb_get_names_value_list_t list{};
    // The unpacked list points into the names reply, which must outlive it.
    xcb_xkb_get_names_value_list_unpack(xcb_xkb_get_names_value_list(names.get()), names->nTypes,
                                        names->indicators, names->virtualMods, names->groupNames,
                                        names->nKeys, names->nKeyAliases, names->nRadioGroups,
                                        names->which, &list);
    if (!list.groups) return false;
    XcbPtr<xcb_get_atom_name_reply_t> name(
        xcb_get_atom_name_reply(c, xcb_get_atom_name(c, list.groups[index]), nullptr));
    if (!name) return false;
    // The atom's name is not null-terminated, so its length is passed along.
    const std::string_view text(
        xcb_get_atom_name_name(name.get()),
        static_cast<std::size_t>(xcb_get_atom_name_name_length(name.get())));
    // Variants such as "German (no dead keys)" count too.
    return text.starts_with("German");
}

}  // namespace kippwerk
