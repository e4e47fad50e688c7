#pragma once
// The GUI thread's message loop and its quit request.

#include "Application.h"

namespace kippwerk {

class MessageLoop : public IMessageLoop {
  public:
    // Posted to the thread's queue, so a request made before Run is kept.
    void PostQuit() override;
    void Run() override;
};

}  // namespace kippwerk
