#pragma once
// The delivery of the X connection's events from the Qt event loop. The
// connection is watched by its socket, so nothing wakes while idle.

#include <xcb/xcb.h>

#include <QSocketNotifier>
#include <functional>

#include "XConnection.h"

namespace kippwerk {

class XEventPump {
  public:
    using Handler = std::function<void(const xcb_generic_event_t&)>;

    // Every event of the connection goes to `handler` from now on.
    XEventPump(XConnection& x, Handler handler);
    XEventPump(const XEventPump&) = delete;
    XEventPump& operator=(const XEventPump&) = delete;

  private:
    void Dispatch(bool readSocket);

    XConnection& X_;
    Handler Handler_;
    QSocketNotifier Notifier_;
};

}  // namespace kippwerk
