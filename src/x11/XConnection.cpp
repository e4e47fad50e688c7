#include "XConnection.h"

#include <QAbstractEventDispatcher>
#include <QSocketNotifier>
#include <cstdlib>

namespace kippwerk {

void XcbFree::operator()(void* p) const {
    std::free(p);
}

XConnection::XConnection() {
    Connection_ = xcb_connect(nullptr, &ScreenNumber_);
    if (xcb_connection_has_error(Connection_) != 0) return;
    auto screens = xcb_setup_roots_iterator(xcb_get_setup(Connection_));
    for (int i = 0; i < ScreenNumber_ && screens.rem > 0; ++i) xcb_screen_next(&screens);
    if (screens.rem == 0) return;
    Root_ = screens.data->root;
    xcb_intern_atom_cookie_t* cookies = xcb_ewmh_init_atoms(Connection_, &Ewmh_);
    Valid_ = xcb_ewmh_init_atoms_replies(&Ewmh_, cookies, nullptr) != 0;
}

XConnection::~XConnection() {
    Notifier_.reset();
    if (Valid_) xcb_ewmh_connection_wipe(&Ewmh_);
    xcb_disconnect(Connection_);
}

void XConnection::Sync() {
    XcbPtr<xcb_get_input_focus_reply_t> reply(
        xcb_get_input_focus_reply(Connection_, xcb_get_input_focus(Connection_), nullptr));
}

void XConnection::StartEvents(std::function<void(const xcb_generic_event_t&)> handler) {
    Handler_ = std::move(handler);
    Notifier_ = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(Connection_),
                                                  QSocketNotifier::Read);
    QObject::connect(Notifier_.get(), &QSocketNotifier::activated, [this] { Dispatch(true); });
    // A reply waited for elsewhere may have pulled events into xcb's queue
    // without the socket showing them again: empty the queue before sleeping.
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                     Notifier_.get(), [this] { Dispatch(false); });
}

void XConnection::Dispatch(bool readSocket) {
    // A broken connection stays readable; Qt's own connection ends the program.
    if (xcb_connection_has_error(Connection_) != 0) {
        Notifier_->setEnabled(false);
        return;
    }
    for (;;) {
        XcbPtr<xcb_generic_event_t> event(readSocket ? xcb_poll_for_event(Connection_)
                                                     : xcb_poll_for_queued_event(Connection_));
        if (!event) break;
        if (Handler_) Handler_(*event);
    }
    xcb_flush(Connection_);
}

}  // namespace kippwerk
