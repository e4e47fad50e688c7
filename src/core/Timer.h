#pragma once
// A repeating timer of the platform's event loop. Its ticks go to a handler
// that the platform layer wires up; the core only starts and stops it.

#include <chrono>

namespace kippwerk {

class ITimer {
  public:
    virtual ~ITimer() = default;
    // Ticks every `interval` from now on; a running timer starts its interval anew.
    virtual void Start(std::chrono::milliseconds interval) = 0;
    // No further ticks; stopping a stopped timer does nothing.
    virtual void Stop() = 0;
};

}  // namespace kippwerk
