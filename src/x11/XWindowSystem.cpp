/*
 * Answers questions about a window from its EWMH properties and asks the window manager to change
 * its above state. KindOf also requests the state and leaves the cookie in PendingState_;
 * IsTopMost collects it if it concerns the same window, and a leftover one is discarded.
 * SetTopMost only sends a request, so the outcome is known later, through WhenSettled and the
 * watch.
 */
#include "XWindowSystem.h"

#include <unistd.h>

#include "XProperties.h"

namespace kippwerk {
namespace {

// Tells the window manager that the request comes from a pager or a tool
// acting for the user, not from the window's own program.
constexpr xcb_ewmh_client_source_type_t kSourcePager = XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER;

}  // namespace

XWindowSystem::~XWindowSystem() {
    DropPendingState();
}

void XWindowSystem::DropPendingState() {
    // An answer nobody collects would stay in xcb's queue, so it is given up by its sequence
    // number. The destructor comes through here too, so the connection has to outlive this object.
    if (PendingState_) xcb_discard_reply(X_.Get(), PendingState_->Cookie.sequence);
    PendingState_.reset();
}

WindowHandle XWindowSystem::GetForegroundWindow() {
    xcb_window_t active = XCB_WINDOW_NONE;
    auto* ewmh = X_.Ewmh();
    if (!xcb_ewmh_get_active_window_reply(ewmh, xcb_ewmh_get_active_window(ewmh, X_.ScreenNumber()),
                                          &active, nullptr))
        return 0;
    return active;
}

WindowKind XWindowSystem::KindOf(WindowHandle handle) {
    auto* ewmh = X_.Ewmh();
    auto* c = X_.Get();
    const auto window = static_cast<xcb_window_t>(handle);
    DropPendingState();
    // All three questions, and the state that IsTopMost needs next, in one round trip.
    const auto type = RequestProperty(c, window, ewmh->_NET_WM_WINDOW_TYPE, XCB_ATOM_ATOM);
    const auto pid = RequestProperty(c, window, ewmh->_NET_WM_PID, XCB_ATOM_CARDINAL);
    PendingState_ =
        PendingState{window, RequestProperty(c, window, ewmh->_NET_WM_STATE, XCB_ATOM_ATOM)};
    const XcbPtr<xcb_get_property_reply_t> types(xcb_get_property_reply(c, type, nullptr));
    const XcbPtr<xcb_get_property_reply_t> owner(xcb_get_property_reply(c, pid, nullptr));
    // The type is checked first, so a desktop or dock window of this process is not Own. A window
    // with neither type nor process id is an Application.
    if (PropertyHasAtom(types.get(), ewmh->_NET_WM_WINDOW_TYPE_DESKTOP)) return WindowKind::Desktop;
    if (PropertyHasAtom(types.get(), ewmh->_NET_WM_WINDOW_TYPE_DOCK)) return WindowKind::Panel;
    if (PropertyCardinal(owner.get()) == static_cast<std::uint32_t>(getpid()))
        return WindowKind::Own;
    return WindowKind::Application;
}

bool XWindowSystem::IsTopMost(WindowHandle handle) {
    auto* c = X_.Get();
    const auto window = static_cast<xcb_window_t>(handle);
    xcb_get_property_cookie_t cookie;
    if (PendingState_ && PendingState_->Window == window) {
        cookie = PendingState_->Cookie;
        // Used once: a second IsTopMost asks the server afresh instead of reading a spent cookie.
        PendingState_.reset();
    } else {
        DropPendingState();
        cookie = RequestProperty(c, window, X_.Ewmh()->_NET_WM_STATE, XCB_ATOM_ATOM);
    }
    const XcbPtr<xcb_get_property_reply_t> state(xcb_get_property_reply(c, cookie, nullptr));
    return PropertyHasAtom(state.get(), X_.Ewmh()->_NET_WM_STATE_ABOVE);
}

bool XWindowSystem::SetTopMost(WindowHandle window, bool topMost) {
    auto* ewmh = X_.Ewmh();
    xcb_ewmh_request_change_wm_state(ewmh, X_.ScreenNumber(), static_cast<xcb_window_t>(window),
                                     topMost ? XCB_EWMH_WM_STATE_ADD : XCB_EWMH_WM_STATE_REMOVE,
                                     ewmh->_NET_WM_STATE_ABOVE, XCB_ATOM_NONE, kSourcePager);
    // A positive result says only that the request was written, not that the window manager
    // followed it.
    return xcb_flush(X_.Get()) > 0;
}

void XWindowSystem::WhenSettled(WindowHandle window, bool topMost,
                                std::function<void(bool reached)> done) {
    Watch_.Start(static_cast<xcb_window_t>(window), topMost, std::move(done));
}

}  // namespace kippwerk
