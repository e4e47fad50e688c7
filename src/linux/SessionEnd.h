#pragma once
// How the tray program meets the end of its session: SIGTERM, SIGINT, SIGHUP
// and the session's end close as the exit item does; the session manager's
// save saves the settings.

#include <QGuiApplication>

#include "Application.h"
#include "KippForm.h"
#include "SignalNotifier.h"

namespace kippwerk {

class SessionEnd {
  public:
    SessionEnd(QGuiApplication& qtApplication, TApplication& application, TKippF& form);
    SessionEnd(const SessionEnd&) = delete;
    SessionEnd& operator=(const SessionEnd&) = delete;

  private:
    void Close();

    TApplication& Application_;
    TKippF& Form_;
    SignalNotifier Signals_;
};

}  // namespace kippwerk
