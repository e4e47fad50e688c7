/*
 * Opens the connection in stages, from screen to root window to EWMH atoms, and sets Valid_ only
 * when the last stage succeeds.
 */
#include "XConnection.h"

#include <cstdlib>

namespace kippwerk {

void XcbFree::operator()(void* p) const {
    std::free(p);
}

XConnection::XConnection() {
    Connection_ = xcb_connect(nullptr, &ScreenNumber_);
    if (xcb_connection_has_error(Connection_) != 0) return;
    auto screens = xcb_setup_roots_iterator(xcb_get_setup(Connection_));
    // For display ":0.1" the screen number is 1, so one step reaches its root.
    for (int i = 0; i < ScreenNumber_ && screens.rem > 0; ++i) xcb_screen_next(&screens);
    if (screens.rem == 0) return;
    Root_ = screens.data->root;
    xcb_intern_atom_cookie_t* cookies = xcb_ewmh_init_atoms(Connection_, &Ewmh_);
    Valid_ = xcb_ewmh_init_atoms_replies(&Ewmh_, cookies, nullptr) != 0;
}

XConnection::~XConnection() {
    if (Valid_) xcb_ewmh_connection_wipe(&Ewmh_);
    // xcb_connect returns an object even on failure, and that must be released too.
    xcb_disconnect(Connection_);
}

void XConnection::Sync() {
    XcbPtr<xcb_get_input_focus_reply_t> reply(
        xcb_get_input_focus_reply(Connection_, xcb_get_input_focus(Connection_), nullptr));
}

}  // namespace kippwerk
