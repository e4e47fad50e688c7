#pragma once
// A repeating timer of the Qt event loop.

#include <QTimer>
#include <functional>

#include "Timer.h"

namespace kippwerk {

class QtTimer : public ITimer {
  public:
    QtTimer();
    void Start(std::chrono::milliseconds interval) override;
    void Stop() override;

    // Each tick; set before the timer starts.
    std::function<void()> OnTimer;

  private:
    QTimer Timer_;
};

}  // namespace kippwerk
