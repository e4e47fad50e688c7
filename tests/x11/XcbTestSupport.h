#pragma once
// The xcb pieces that the X test helpers and the Linux benchmark share: owning
// pointers for what xcb allocates, a connection to $DISPLAY with its root
// window, atoms by name, key codes by key symbol, and Ctrl+Alt+key by XTest.

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kippwerk::xtest {

// A reply, event or error that xcb allocated, freed with free().
struct XcbFree {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using XcbPtr = std::unique_ptr<T, XcbFree>;

inline constexpr xcb_keysym_t ControlL = 0xffe3;
inline constexpr xcb_keysym_t AltL = 0xffe9;

class Connection {
  public:
    // Connects to $DISPLAY; throws when there is none.
    Connection() : C_(xcb_connect(nullptr, &ScreenNumber_)) {
        if (xcb_connection_has_error(C_)) {
            xcb_disconnect(C_);
            throw std::runtime_error("cannot connect to the X display");
        }
        auto roots = xcb_setup_roots_iterator(xcb_get_setup(C_));
        for (int i = 0; i < ScreenNumber_; ++i) xcb_screen_next(&roots);
        Screen_ = roots.data;
        Symbols_.reset(xcb_key_symbols_alloc(C_));
    }
    ~Connection() {
        Symbols_.reset();
        xcb_disconnect(C_);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    xcb_connection_t* Get() const { return C_; }
    xcb_window_t Root() const { return Screen_->root; }
    const xcb_screen_t& Screen() const { return *Screen_; }
    int ScreenNumber() const { return ScreenNumber_; }
    bool Broken() const { return xcb_connection_has_error(C_) != 0; }

    xcb_atom_t Atom(std::string_view name, bool onlyIfExists = false) const {
        XcbPtr<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
            C_,
            xcb_intern_atom(C_, onlyIfExists ? 1 : 0, static_cast<std::uint16_t>(name.size()),
                            name.data()),
            nullptr));
        return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    }

    std::string AtomName(xcb_atom_t atom) const {
        XcbPtr<xcb_get_atom_name_reply_t> reply(
            xcb_get_atom_name_reply(C_, xcb_get_atom_name(C_, atom), nullptr));
        if (!reply) return std::to_string(atom);
        return {xcb_get_atom_name_name(reply.get()),
                static_cast<std::size_t>(xcb_get_atom_name_name_length(reply.get()))};
    }

    // The first key code that carries the key symbol, or XCB_NO_SYMBOL.
    xcb_keycode_t Keycode(xcb_keysym_t keysym) const {
        XcbPtr<xcb_keycode_t> codes(xcb_key_symbols_get_keycode(Symbols_.get(), keysym));
        return codes ? *codes : xcb_keycode_t{XCB_NO_SYMBOL};
    }

    // A round trip: every request sent before has been handled when it returns.
    bool Sync() const {
        XcbPtr<xcb_get_input_focus_reply_t> reply(
            xcb_get_input_focus_reply(C_, xcb_get_input_focus(C_), nullptr));
        return reply != nullptr;
    }

    // Presses Ctrl+Alt and the key with XTest and lets them go again, newest
    // first; the requests are queued, not yet flushed. False when Ctrl or Alt
    // has no key.
    bool QueueCtrlAlt(xcb_keycode_t key) const {
        const xcb_keycode_t ctrl = Keycode(ControlL);
        const xcb_keycode_t alt = Keycode(AltL);
        if (ctrl == XCB_NO_SYMBOL || alt == XCB_NO_SYMBOL || key == XCB_NO_SYMBOL) return false;
        for (xcb_keycode_t k : {ctrl, alt, key})
            xcb_test_fake_input(C_, XCB_KEY_PRESS, k, XCB_CURRENT_TIME, Root(), 0, 0, 0);
        for (xcb_keycode_t k : {key, alt, ctrl})
            xcb_test_fake_input(C_, XCB_KEY_RELEASE, k, XCB_CURRENT_TIME, Root(), 0, 0, 0);
        return true;
    }

  private:
    struct SymbolsFree {
        void operator()(xcb_key_symbols_t* s) const { xcb_key_symbols_free(s); }
    };

    int ScreenNumber_ = 0;
    xcb_connection_t* C_ = nullptr;
    const xcb_screen_t* Screen_ = nullptr;
    std::unique_ptr<xcb_key_symbols_t, SymbolsFree> Symbols_;
};

}  // namespace kippwerk::xtest
