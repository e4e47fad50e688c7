#pragma once
// SIGTERM, SIGINT and SIGHUP brought into the event loop through a self-pipe,
// so that the handler itself only writes one byte.

#include <functional>
#include <memory>

class QSocketNotifier;

namespace kippwerk {

class SignalNotifier {
  public:
    // Installs the handlers; `onSignal` runs on the GUI thread for each signal.
    explicit SignalNotifier(std::function<void()> onSignal);
    ~SignalNotifier();
    SignalNotifier(const SignalNotifier&) = delete;
    SignalNotifier& operator=(const SignalNotifier&) = delete;

  private:
    std::function<void()> OnSignal_;
    std::unique_ptr<QSocketNotifier> Notifier_;
};

}  // namespace kippwerk
