/*
 * Turns the window manager's client list into window descriptions and into callbacks. Watch
 * selects property changes on the root and on the listed windows and records the starting list and
 * above states; HandleEvent then compares later changes with Known_ and Above_ and calls the
 * matching callback if it is set. Descriptions come from DescribeAll, which sends its property
 * requests as one batch and serves both the whole list and a single window. Watch has to run
 * before HandleEvent, since events of windows outside Known_ are dropped. The mark for taken-down
 * windows lives on the window itself as a property.
 */
#include "XRuledWindows.h"

#include <unistd.h>

#include <string>
#include <string_view>

#include "XProperties.h"
#include "XTitleText.h"

namespace kippwerk {
namespace {

std::string PropertyText(const xcb_get_property_reply_t* reply) {
    if (!reply || reply->format != 8) return {};
    const auto* data = static_cast<const char*>(xcb_get_property_value(reply));
    // The value need not end with a NUL, so its length bounds the copy; NULs inside it are kept,
    // which ClassOf relies on.
    const auto length = xcb_get_property_value_length(reply);
    return length > 0 ? std::string(data, static_cast<std::size_t>(length)) : std::string();
}

// WM_CLASS holds the instance name and then the class, each ended by a NUL.
std::string ClassOf(const xcb_get_property_reply_t* reply) {
    const std::string both = PropertyText(reply);
    // For "editor\0Editor\0" the first NUL is at 6, the rest is "Editor\0", and cutting at its NUL
    // leaves "Editor". Text without any NUL has no class part and gives an empty name.
    const std::size_t end = both.find('\0');
    if (end == std::string::npos) return {};
    std::string name = both.substr(end + 1);
    if (const std::size_t nul = name.find('\0'); nul != std::string::npos) name.resize(nul);
    return name;
}

// WM_NAME in UTF-8: STRING is Latin-1; another type than these two is compound
// text (the only other one clients write), whose starting sets read STRING too.
std::string LegacyTitle(const xcb_get_property_reply_t* reply, xcb_atom_t utf8String) {
    if (!reply) return {};
    const TitleEncoding encoding = reply->type == utf8String        ? TitleEncoding::Utf8
                                   : reply->type == XCB_ATOM_STRING ? TitleEncoding::Latin1
                                                                    : TitleEncoding::CompoundText;
    return TitleUtf8(PropertyText(reply), encoding);
}

xcb_get_property_cookie_t RequestText(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property,
                                      xcb_atom_t type) {
    return xcb_get_property(c, 0, window, property, type, 0, 4096);
}

}  // namespace

std::vector<xcb_window_t> XRuledWindows::ClientList() {
    auto* ewmh = X_.Ewmh();
    xcb_ewmh_get_windows_reply_t list{};
    std::vector<xcb_window_t> windows;
    if (!xcb_ewmh_get_client_list_reply(ewmh, xcb_ewmh_get_client_list(ewmh, X_.ScreenNumber()),
                                        &list, nullptr))
        return windows;
    // The list points into the reply's memory, so it is copied out before the wipe frees it.
    windows.assign(list.windows, list.windows + list.windows_len);
    xcb_ewmh_get_windows_reply_wipe(&list);
    return windows;
}

std::vector<std::optional<RuledWindow>> XRuledWindows::DescribeAll(
    const std::vector<xcb_window_t>& windows) {
    auto* c = X_.Get();
    auto* ewmh = X_.Ewmh();
    struct Cookies {
        xcb_get_property_cookie_t Class, Name, LegacyName, State, Type, Pid, TakenDown;
    };
    const xcb_atom_t takenDownAtom = TakenDownAtom();
    std::vector<Cookies> cookies;
    cookies.reserve(windows.size());
    // Every request goes out before the first reply is awaited; asking and waiting in turn would
    // cost seven round trips for each window.
    for (const xcb_window_t window : windows)
        cookies.push_back({RequestText(c, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING),
                           RequestText(c, window, ewmh->_NET_WM_NAME, ewmh->UTF8_STRING),
                           RequestText(c, window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY),
                           RequestProperty(c, window, ewmh->_NET_WM_STATE, XCB_ATOM_ATOM),
                           RequestProperty(c, window, ewmh->_NET_WM_WINDOW_TYPE, XCB_ATOM_ATOM),
                           RequestProperty(c, window, ewmh->_NET_WM_PID, XCB_ATOM_CARDINAL),
                           RequestProperty(c, window, takenDownAtom, XCB_ATOM_CARDINAL)});
    std::vector<std::optional<RuledWindow>> described;
    described.reserve(windows.size());
    const auto own = static_cast<std::uint32_t>(getpid());
    for (std::size_t i = 0; i < windows.size(); ++i) {
        const auto reply = [c](xcb_get_property_cookie_t cookie) {
            return XcbPtr<xcb_get_property_reply_t>(xcb_get_property_reply(c, cookie, nullptr));
        };
        // All seven replies are taken even for a window that is then skipped, since xcb would keep
        // an unclaimed reply queued. A window that has gone gives null replies, hence an empty
        // class, and is not described.
        const auto wmClass = reply(cookies[i].Class);
        const auto name = reply(cookies[i].Name);
        const auto legacyName = reply(cookies[i].LegacyName);
        const auto state = reply(cookies[i].State);
        const auto type = reply(cookies[i].Type);
        const auto pid = reply(cookies[i].Pid);
        const auto takenDown = reply(cookies[i].TakenDown);
        const std::string program = ClassOf(wmClass.get());
        // A window without a _NET_WM_PID still counts: an empty optional differs from any process
        // id.
        const bool application = !program.empty() &&
                                 !PropertyHasAtom(type.get(), ewmh->_NET_WM_WINDOW_TYPE_DESKTOP) &&
                                 !PropertyHasAtom(type.get(), ewmh->_NET_WM_WINDOW_TYPE_DOCK) &&
                                 PropertyCardinal(pid.get()) != own;
        if (!application) {
            // The empty entry keeps the results in step with the input, index by index, so
            // Describe finds exactly one element for its one window.
            described.emplace_back();
            continue;
        }
        std::string title = PropertyText(name.get());
        if (title.empty()) title = LegacyTitle(legacyName.get(), ewmh->UTF8_STRING);
        described.push_back(RuledWindow{windows[i], program, title,
                                        PropertyHasAtom(state.get(), ewmh->_NET_WM_STATE_ABOVE),
                                        PropertyCardinal(takenDown.get()).has_value()});
    }
    return described;
}

bool XRuledWindows::KeepsAbove() {
    auto* ewmh = X_.Ewmh();
    const XcbPtr<xcb_get_property_reply_t> supported(xcb_get_property_reply(
        X_.Get(), RequestProperty(X_.Get(), X_.Root(), ewmh->_NET_SUPPORTED, XCB_ATOM_ATOM),
        nullptr));
    if (!supported || xcb_get_property_value_length(supported.get()) == 0) return true;
    return PropertyHasAtom(supported.get(), ewmh->_NET_WM_STATE_ABOVE);
}

std::vector<RuledWindow> XRuledWindows::ApplicationWindows() {
    std::vector<RuledWindow> all;
    for (auto& window : DescribeAll(ClientList()))
        if (window) all.push_back(std::move(*window));
    return all;
}

std::optional<RuledWindow> XRuledWindows::Describe(WindowHandle window) {
    return DescribeAll({static_cast<xcb_window_t>(window)}).front();
}

xcb_atom_t XRuledWindows::TakenDownAtom() {
    // Interned once and then kept. A failed request leaves XCB_ATOM_NONE, so the next call asks
    // again.
    if (TakenDownAtom_ != XCB_ATOM_NONE) return TakenDownAtom_;
    static constexpr std::string_view name = "_KIPPWERK_TAKEN_DOWN";
    const XcbPtr<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        X_.Get(), xcb_intern_atom(X_.Get(), 0, name.size(), name.data()), nullptr));
    if (reply) TakenDownAtom_ = reply->atom;
    return TakenDownAtom_;
}

void XRuledWindows::MarkTakenDown(WindowHandle window, bool taken) {
    const xcb_atom_t atom = TakenDownAtom();
    if (atom == XCB_ATOM_NONE) return;
    const auto xWindow = static_cast<xcb_window_t>(window);
    if (taken) {
        const std::uint32_t mark = 1;
        xcb_change_property(X_.Get(), XCB_PROP_MODE_REPLACE, xWindow, atom, XCB_ATOM_CARDINAL, 32,
                            1, &mark);
    } else {
        xcb_delete_property(X_.Get(), xWindow, atom);
    }
    xcb_flush(X_.Get());
}

bool XRuledWindows::AboveNow(xcb_window_t window) {
    auto* ewmh = X_.Ewmh();
    const XcbPtr<xcb_get_property_reply_t> state(xcb_get_property_reply(
        X_.Get(), RequestProperty(X_.Get(), window, ewmh->_NET_WM_STATE, XCB_ATOM_ATOM), nullptr));
    return PropertyHasAtom(state.get(), ewmh->_NET_WM_STATE_ABOVE);
}

void XRuledWindows::StateChanged(xcb_window_t window) {
    const bool above = AboveNow(window);
    // A window seen for the first time is recorded without a callback. _NET_WM_STATE also holds
    // other states, so an event may leave above as it was; only a switch from false to true or
    // back is told.
    const auto [known, first] = Above_.try_emplace(window, above);
    if (!first && known->second == above) return;
    known->second = above;
    if (!first && OnAboveChanged) OnAboveChanged(window, above);
}

void XRuledWindows::Watch() {
    // Selecting the root's events before reading the list means that a window added in between
    // still causes an event, which HandleEvent compares with Known_.
    WatchWindow(X_.Root());
    for (const xcb_window_t window : ClientList()) {
        Known_.insert(window);
        WatchWindow(window);
    }
    // In one round trip; a window that is no application's needs no state.
    for (const RuledWindow& window : ApplicationWindows())
        Above_[static_cast<xcb_window_t>(window.Window)] = window.Above;
    // The menu shows the windows there at the start before it first opens.
    if (OnChanged) OnChanged();
}

// A window that has gone meanwhile gives an error event, which nobody needs.
void XRuledWindows::WatchWindow(xcb_window_t window) {
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(X_.Get(), window, XCB_CW_EVENT_MASK, &mask);
}

bool XRuledWindows::Shown(xcb_atom_t property) const {
    auto* ewmh = X_.Ewmh();
    return property == ewmh->_NET_WM_STATE || IsTitle(property) || property == XCB_ATOM_WM_CLASS;
}

bool XRuledWindows::IsTitle(xcb_atom_t property) const {
    return property == X_.Ewmh()->_NET_WM_NAME || property == XCB_ATOM_WM_NAME;
}

void XRuledWindows::HandleEvent(const xcb_generic_event_t& event) {
    // The top bit marks events sent by a client with SendEvent; masking it lets those through as
    // well.
    if ((event.response_type & 0x7F) != XCB_PROPERTY_NOTIFY) return;
    const auto& notify = reinterpret_cast<const xcb_property_notify_event_t&>(event);
    if (notify.window != X_.Root()) {
        // Events still queued for a window already taken off the list end here.
        if (!Known_.contains(notify.window)) return;
        if (IsTitle(notify.atom) && OnTitleChanged) OnTitleChanged(notify.window);
        if (notify.atom == X_.Ewmh()->_NET_WM_STATE) StateChanged(notify.window);
        if (Shown(notify.atom) && OnChanged) OnChanged();
        return;
    }
    auto* ewmh = X_.Ewmh();
    if (notify.atom == ewmh->_NET_CLIENT_LIST) {
        const std::vector<xcb_window_t> now = ClientList();
        // With Known_ {1, 2} and a new list {2, 3}, 1 is closed, 2 is left alone and 3 appears.
        // Closings are told before appearances.
        const std::unordered_set<xcb_window_t> current(now.begin(), now.end());
        for (auto it = Known_.begin(); it != Known_.end();) {
            if (current.contains(*it)) {
                ++it;
                continue;
            }
            const xcb_window_t gone = *it;
            // erase invalidates the iterator, so the id is copied first and the loop goes on from
            // the returned one. Both records are gone before OnClosed runs.
            it = Known_.erase(it);
            Above_.erase(gone);
            if (OnClosed) OnClosed(gone);
        }
        for (const xcb_window_t window : now) {
            if (!Known_.insert(window).second) continue;
            // Watched before its state is read, so a later change arrives as an event; one that
            // the read already saw compares equal and is not told.
            WatchWindow(window);
            Above_[window] = AboveNow(window);
            if (OnAppeared) OnAppeared(window);
        }
        if (OnChanged) OnChanged();
    } else if (notify.atom == ewmh->_NET_ACTIVE_WINDOW) {
        const WindowHandle active = Windows_.GetForegroundWindow();
        // 0 means that no window is active or the reply failed; OnChanged is still called then.
        if (active != 0 && OnActivated) OnActivated(active);
        if (OnChanged) OnChanged();
    }
}

}  // namespace kippwerk
