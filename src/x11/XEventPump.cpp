#include "XEventPump.h"

#include <QAbstractEventDispatcher>

namespace kippwerk {

XEventPump::XEventPump(XConnection& x, Handler handler)
    : X_(x),
      Handler_(std::move(handler)),
      Notifier_(xcb_get_file_descriptor(x.Get()), QSocketNotifier::Read) {
    QObject::connect(&Notifier_, &QSocketNotifier::activated, [this] { Dispatch(true); });
    // A reply waited for elsewhere may have pulled events into xcb's queue
    // without the socket showing them again: empty the queue before sleeping.
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                     &Notifier_, [this] { Dispatch(false); });
}

void XEventPump::Dispatch(bool readSocket) {
    xcb_connection_t* connection = X_.Get();
    // A broken connection stays readable; Qt's own connection ends the program.
    if (xcb_connection_has_error(connection) != 0) {
        Notifier_.setEnabled(false);
        return;
    }
    for (;;) {
        XcbPtr<xcb_generic_event_t> event(readSocket ? xcb_poll_for_event(connection)
                                                     : xcb_poll_for_queued_event(connection));
        if (!event) break;
        Handler_(*event);
    }
    xcb_flush(connection);
}

}  // namespace kippwerk
