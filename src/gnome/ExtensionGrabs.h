#pragma once
// The grab calls of Kippwerk's GNOME Shell extension over the session bus,
// never waited for; and, for the end only, a bounded wait for the Ungrabs.

#include <QObject>
#include <chrono>

#include "GnomeHotKeyPlatform.h"

namespace kippwerk {

class ExtensionGrabs : public IGnomeGrabs {
  public:
    void Grab(const std::string& name, const std::string& accelerator,
              std::function<void(bool granted, const std::string& error)> answered) override;
    void Ungrab(const std::string& name, std::function<void()> answered) override;

    // Returns once the platform's Ungrabs are answered, at most after `limit`:
    // after the main window has closed, so that the next Kippwerk finds the keys free.
    static void AwaitUngrabs(GnomeHotKeyPlatform& platform, std::chrono::milliseconds limit);

  private:
    // Owns the pending calls: an answer after this has gone reaches no one.
    QObject Calls_;
};

}  // namespace kippwerk
