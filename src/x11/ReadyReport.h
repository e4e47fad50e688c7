#pragma once
// An opt-in report of the moment the program is ready: with KIPPWERK_READY_FD
// naming an open file descriptor, one line "ready" is written to it and it is
// closed once the tray icon is docked in an XEmbed tray and shown (the hotkey
// is grabbed before the event loop starts). Without the variable nothing is
// watched.

#include <QAbstractNativeEventFilter>
#include <set>

#include <xcb/xcb.h>

namespace kippwerk {

class ReadyReport : public QAbstractNativeEventFilter {
  public:
    explicit ReadyReport(xcb_window_t root);
    ~ReadyReport() override;
    ReadyReport(const ReadyReport&) = delete;
    ReadyReport& operator=(const ReadyReport&) = delete;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

  private:
    void Report();

    int Fd_ = -1;
    xcb_window_t Root_;
    // Our windows that a tray host took in, and those of them now mapped.
    std::set<xcb_window_t> Docked_;
    std::set<xcb_window_t> Mapped_;
};

}  // namespace kippwerk
