#include "XWindowSystem.h"

namespace kippwerk {
namespace {

// Tells the window manager that the request comes from a pager or a tool
// acting for the user, not from the window's own program.
constexpr xcb_ewmh_client_source_type_t kSourcePager = XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER;

}  // namespace

WindowHandle XWindowSystem::GetForegroundWindow() {
    xcb_window_t active = XCB_WINDOW_NONE;
    auto* ewmh = X_.Ewmh();
    if (!xcb_ewmh_get_active_window_reply(ewmh, xcb_ewmh_get_active_window(ewmh, X_.ScreenNumber()),
                                          &active, nullptr))
        return 0;
    return active;
}

bool XWindowSystem::IsTopMost(WindowHandle window) {
    auto* ewmh = X_.Ewmh();
    xcb_ewmh_get_atoms_reply_t state;
    if (!xcb_ewmh_get_wm_state_reply(ewmh, xcb_ewmh_get_wm_state(ewmh, window), &state, nullptr))
        return false;
    bool above = false;
    for (std::uint32_t i = 0; i < state.atoms_len; ++i)
        above = above || state.atoms[i] == ewmh->_NET_WM_STATE_ABOVE;
    xcb_ewmh_get_atoms_reply_wipe(&state);
    return above;
}

bool XWindowSystem::SetTopMost(WindowHandle window, bool topMost) {
    auto* ewmh = X_.Ewmh();
    xcb_ewmh_request_change_wm_state(ewmh, X_.ScreenNumber(), static_cast<xcb_window_t>(window),
                                     topMost ? XCB_EWMH_WM_STATE_ADD : XCB_EWMH_WM_STATE_REMOVE,
                                     ewmh->_NET_WM_STATE_ABOVE, XCB_ATOM_NONE, kSourcePager);
    return xcb_flush(X_.Get()) > 0;
}

}  // namespace kippwerk
