#pragma once
// The application's message loop: Qt's event loop.

#include "Application.h"

namespace kippwerk {

class QtMessageLoop : public IMessageLoop {
  public:
    // Queued, so that a request made before exec() ends exec() once it runs.
    void PostQuit() override;
    void Run() override;
};

}  // namespace kippwerk
