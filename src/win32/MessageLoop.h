#pragma once
// The GUI thread's message loop and its quit request; beside the messages it
// waits on one handle of the program's (the settings folder's watch).

#include "WindowsApi.h"

#include <functional>

#include "Application.h"

namespace kippwerk {

class MessageLoop : public IMessageLoop {
  public:
    // Closes the thread's open menu, if any, and posts the quit to the
    // thread's queue, so that a request made before Run is kept.
    void PostQuit() override;
    void Run(const std::function<bool()>& ended) override;

    // `signalled` runs in the loop each time `handle` is signalled; it gives
    // the handle to wait on next (null for none). Set before Run.
    void WaitFor(HANDLE handle, std::function<HANDLE()> signalled) {
        Handle_ = handle;
        Signalled_ = std::move(signalled);
    }

  private:
    HANDLE Handle_ = nullptr;
    std::function<HANDLE()> Signalled_;
};

}  // namespace kippwerk
