/*
 * Carries signals from an async handler into the event loop through a socket pair held in globals,
 * so only one notifier may exist at a time.
 */
#include "SignalNotifier.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <array>
#include <cerrno>

namespace kippwerk {
namespace {

constexpr std::array kSignals{SIGTERM, SIGINT, SIGHUP};

// The pipe's two ends; a signal handler can reach nothing else.
int gSignalPipe[2] = {-1, -1};

extern "C" void WriteSignal(int) {
    // The interrupted code may be about to read errno, which write can change.
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] auto written = write(gSignalPipe[1], &byte, 1);
    errno = saved;
}

}  // namespace

SignalNotifier::SignalNotifier(std::function<void()> onSignal) : OnSignal_(std::move(onSignal)) {
    // Without the pair no handler is installed, and the signals keep their earlier effect.
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, gSignalPipe) != 0)
        return;
    Notifier_ = std::make_unique<QSocketNotifier>(gSignalPipe[0], QSocketNotifier::Read);
    QObject::connect(Notifier_.get(), &QSocketNotifier::activated, [this] {
        char bytes[16];
        // Emptied before the callback: three signals waiting together give one call.
        while (read(gSignalPipe[0], bytes, sizeof bytes) > 0) {
        }
        OnSignal_();
    });
    struct sigaction action {};
    action.sa_handler = WriteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : kSignals) sigaction(signal, &action, nullptr);
}

SignalNotifier::~SignalNotifier() {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    // Default actions return before the descriptors close, so no later signal writes to a closed
    // one.
    for (int signal : kSignals) sigaction(signal, &action, nullptr);
    Notifier_.reset();
    for (int& fd : gSignalPipe) {
        if (fd >= 0) close(fd);
        fd = -1;
    }
}

}  // namespace kippwerk
