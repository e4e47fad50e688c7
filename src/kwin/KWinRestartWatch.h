#pragma once
// Follows KWin on the session bus: a restarted KWin (after a crash, or
// `kwin_wayland --replace`) has none of the scripts that the last one had.

#include <QDBusServiceWatcher>
#include <functional>

namespace kippwerk {

class KWinRestartWatch {
  public:
    // `gone` when KWin leaves the bus, `back` when a KWin takes its name again.
    KWinRestartWatch(std::function<void()> gone, std::function<void()> back);

  private:
    QDBusServiceWatcher Watcher_;
};

}  // namespace kippwerk
