#include "Application.h"

namespace kippwerk {

void TApplication::Terminate() {
    // One queued request ends the loop; more would change nothing.
    if (TerminateRequested_) return;
    TerminateRequested_ = true;
    if (OnTerminate) OnTerminate();
    Loop_.PostQuit();
}

}  // namespace kippwerk
