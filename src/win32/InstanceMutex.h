#pragma once
// The named mutex that lets one instance run per session.

#include "WindowsApi.h"

namespace kippwerk {

class InstanceMutex {
  public:
    // Created with initial ownership; a failed creation counts as a first instance.
    explicit InstanceMutex(const wchar_t* name);
    // Closed only as the program ends, so that a new start still finds it
    // while this instance shuts down, and waits to take it over.
    ~InstanceMutex();
    InstanceMutex(const InstanceMutex&) = delete;
    InstanceMutex& operator=(const InstanceMutex&) = delete;

    bool AlreadyExisted() const { return AlreadyExisted_; }
    // True when the instance that holds the mutex has said that it ends.
    bool HolderEnds() const;
    // Says that this instance, which holds the mutex, ends: a named event
    // that lives until this process is gone.
    void MarkEnding();
    // Waits up to the time for the instance that holds the mutex to let it go
    // as it ends; true once this one holds it.
    bool TakeOver(DWORD timeoutMs);
    // Lets it go, when this one holds it.
    void Release();

  private:
    HANDLE Handle_;
    bool AlreadyExisted_;
    bool Owned_;
    HANDLE Ending_ = nullptr;
};

}  // namespace kippwerk
