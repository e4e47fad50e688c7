#pragma once
// The GUI thread's message loop and its quit request.

#include "Application.h"

namespace kippwerk {

class MessageLoop : public IMessageLoop {
  public:
    // Closes the thread's open menu, if any, and posts the quit to the
    // thread's queue, so that a request made before Run is kept.
    void PostQuit() override;
    void Run(const std::function<bool()>& ended) override;
};

}  // namespace kippwerk
