// What the end-to-end tests need of X beyond xdotool and xprop:
//   xhelper bells  prints "bell" for every bell the server rings (XKB BellNotify)
//   xhelper grab   holds Ctrl+Alt+T as a passive grab on the root window
//   xhelper presses  holds Ctrl+Alt+Y likewise and prints "press" for every press
//                  that reaches it, auto-repeated ones included
//   xhelper tray   succeeds when a tray host owns the system tray selection
//   xhelper ctrl-alt KEYCODE  presses Ctrl+Alt and the key of that keycode with
//                  XTest, whatever the layout puts on it
// The first three print "ready" once set up and run until they are ended.

#define explicit xkb_explicit
#include <xcb/xkb.h>
#undef explicit
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using Owned = std::unique_ptr<T, FreeDeleter>;

int Bells(xcb_connection_t* c) {
    Owned<xcb_xkb_use_extension_reply_t> use(
        xcb_xkb_use_extension_reply(c, xcb_xkb_use_extension(c, 1, 0), nullptr));
    if (!use || !use->supported) return 2;
    const auto base = xcb_get_extension_data(c, &xcb_xkb_id)->first_event;
    constexpr std::uint16_t bell = XCB_XKB_EVENT_TYPE_BELL_NOTIFY;
    xcb_xkb_select_events(c, XCB_XKB_ID_USE_CORE_KBD, bell, 0, bell, 0, 0, nullptr);
    Owned<xcb_get_input_focus_reply_t> sync(
        xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    std::printf("ready\n");
    std::fflush(stdout);
    while (Owned<xcb_generic_event_t> event{xcb_wait_for_event(c)}) {
        const auto bytes = reinterpret_cast<const std::uint8_t*>(event.get());
        if ((event->response_type & 0x7F) == base && bytes[1] == XCB_XKB_BELL_NOTIFY) {
            std::printf("bell\n");
            std::fflush(stdout);
        }
    }
    return 0;
}

int Grab(xcb_connection_t* c, xcb_window_t root, xcb_keysym_t key, bool report) {
    std::unique_ptr<xcb_key_symbols_t, void (*)(xcb_key_symbols_t*)> symbols(
        xcb_key_symbols_alloc(c), xcb_key_symbols_free);
    Owned<xcb_keycode_t> keycodes(xcb_key_symbols_get_keycode(symbols.get(), key));
    if (!keycodes || *keycodes == XCB_NO_SYMBOL) return 2;
    constexpr std::uint16_t mask = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;
    Owned<xcb_generic_error_t> error(
        xcb_request_check(c, xcb_grab_key_checked(c, 1, root, mask, *keycodes, XCB_GRAB_MODE_ASYNC,
                                                  XCB_GRAB_MODE_ASYNC)));
    if (error) return 3;
    std::printf("ready\n");
    std::fflush(stdout);
    while (Owned<xcb_generic_event_t> event{xcb_wait_for_event(c)}) {
        if (report && (event->response_type & 0x7F) == XCB_KEY_PRESS) {
            std::printf("press\n");
            std::fflush(stdout);
        }
    }
    return 0;
}

int TrayOwned(xcb_connection_t* c, int screen) {
    const std::string name = "_NET_SYSTEM_TRAY_S" + std::to_string(screen);
    Owned<xcb_intern_atom_reply_t> atom(xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(name.size()), name.c_str()), nullptr));
    if (!atom) return 2;
    Owned<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom->atom), nullptr));
    return owner && owner->owner != XCB_WINDOW_NONE ? 0 : 1;
}

xcb_keycode_t KeycodeOf(xcb_key_symbols_t* symbols, xcb_keysym_t keysym) {
    Owned<xcb_keycode_t> keycodes(xcb_key_symbols_get_keycode(symbols, keysym));
    return keycodes ? *keycodes : XCB_NO_SYMBOL;
}

int CtrlAlt(xcb_connection_t* c, xcb_window_t root, xcb_keycode_t key) {
    std::unique_ptr<xcb_key_symbols_t, void (*)(xcb_key_symbols_t*)> symbols(
        xcb_key_symbols_alloc(c), xcb_key_symbols_free);
    const xcb_keycode_t ctrl = KeycodeOf(symbols.get(), 0xffe3);  // Control_L
    const xcb_keycode_t alt = KeycodeOf(symbols.get(), 0xffe9);   // Alt_L
    if (ctrl == XCB_NO_SYMBOL || alt == XCB_NO_SYMBOL || key == 0) return 2;
    for (xcb_keycode_t k : {ctrl, alt, key})
        xcb_test_fake_input(c, XCB_KEY_PRESS, k, XCB_CURRENT_TIME, root, 0, 0, 0);
    for (xcb_keycode_t k : {key, alt, ctrl})
        xcb_test_fake_input(c, XCB_KEY_RELEASE, k, XCB_CURRENT_TIME, root, 0, 0, 0);
    Owned<xcb_get_input_focus_reply_t> sync(
        xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    return sync ? 0 : 2;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: xhelper bells|grab|presses|tray|ctrl-alt KEYCODE\n");
        return 2;
    }
    int screen = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screen);
    if (xcb_connection_has_error(c)) return 2;
    auto roots = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screen; ++i) xcb_screen_next(&roots);
    const std::string command = argv[1];
    const xcb_window_t root = roots.data->root;
    int result = 2;
    if (command == "bells") result = Bells(c);
    if (command == "grab") result = Grab(c, root, 't', false);
    if (command == "presses") result = Grab(c, root, 'y', true);
    if (command == "tray") result = TrayOwned(c, screen);
    if (command == "ctrl-alt" && argc == 3)
        result = CtrlAlt(c, root, static_cast<xcb_keycode_t>(std::atoi(argv[2])));
    xcb_disconnect(c);
    return result;
}
