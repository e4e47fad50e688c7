#pragma once
// The application's message loop: Qt's event loop.

#include "Application.h"

namespace kippwerk {

class QtMessageLoop : public IMessageLoop {
  public:
    // Queued, so that a request made before exec() ends exec() once it runs.
    void PostQuit() override;
    // Qt's quit ends nested loops (an open menu) too and is never dropped: the
    // mark is not needed.
    void Run(const std::function<bool()>& ended) override;
};

}  // namespace kippwerk
