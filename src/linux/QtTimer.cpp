#include "QtTimer.h"

namespace kippwerk {

QtTimer::QtTimer() {
    // A minute between tries needs no precision: let the system bundle the wake-ups.
    Timer_.setTimerType(Qt::CoarseTimer);
    QObject::connect(&Timer_, &QTimer::timeout, &Timer_, [this] {
        if (OnTimer) OnTimer();
    });
}

void QtTimer::Start(std::chrono::milliseconds interval) {
    Timer_.start(interval);
}

void QtTimer::Stop() {
    Timer_.stop();
}

}  // namespace kippwerk
