/*
 * Listens to Qt's raw xcb events until one window both has a parent other than the root and is
 * mapped, then writes its line and stops listening. The two conditions can come true in either
 * order, so each has its own set, and the sets are compared after every change. Fd_ doubles as the
 * state: below zero, no filter is installed and there is nothing to close.
 */
#include "ReadyReport.h"

#include <unistd.h>

#include <QCoreApplication>
#include <string>

#include "InheritedFd.h"

namespace kippwerk {

ReadyReport::ReadyReport(xcb_window_t root) : Fd_(InheritedFd("KIPPWERK_READY_FD")), Root_(root) {
    if (Fd_ >= 0) QCoreApplication::instance()->installNativeEventFilter(this);
}

ReadyReport::~ReadyReport() {
    if (Fd_ < 0) return;
    QCoreApplication::instance()->removeNativeEventFilter(this);
    close(Fd_);
}

bool ReadyReport::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (Fd_ < 0 || eventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    switch (event->response_type & 0x7F) {
        case XCB_REPARENT_NOTIFY: {
            const auto* reparent = static_cast<const xcb_reparent_notify_event_t*>(message);
            if (reparent->parent != Root_)
                Docked_.insert(reparent->window);
            else
                Docked_.erase(reparent->window);
            break;
        }
        case XCB_MAP_NOTIFY:
            Mapped_.insert(static_cast<const xcb_map_notify_event_t*>(message)->window);
            break;
        case XCB_UNMAP_NOTIFY:
            Mapped_.erase(static_cast<const xcb_unmap_notify_event_t*>(message)->window);
            break;
        default:
            return false;
    }
    // A window that is mapped but still sits on the root does not count. The result stays false,
    // so Qt handles the event as usual.
    for (xcb_window_t window : Docked_)
        if (Mapped_.contains(window)) return Report(), false;
    return false;
}

void ReadyReport::Report() {
    const std::string line = "ready\n";
    [[maybe_unused]] auto written = write(Fd_, line.data(), line.size());
    close(Fd_);
    // Keeps the destructor from closing the descriptor a second time.
    Fd_ = -1;
    QCoreApplication::instance()->removeNativeEventFilter(this);
}

}  // namespace kippwerk
