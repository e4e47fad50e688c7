#include "WindowTimer.h"

namespace kippwerk {

void WindowTimer::Start(std::chrono::milliseconds interval) {
    // Setting the same id again replaces the running timer.
    Running_ = Window_ && SetTimer(Window_, Id_, static_cast<UINT>(interval.count()), nullptr) != 0;
    // Only when Windows is out of timers; switching "Aktiv" on still tries again.
    if (!Running_) OutputDebugStringW(L"Kippwerk: the retry timer could not be set\n");
}

void WindowTimer::Stop() {
    if (Running_) KillTimer(Window_, Id_);
    Running_ = false;
}

}  // namespace kippwerk
