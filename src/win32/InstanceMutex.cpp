#include "InstanceMutex.h"

namespace kippwerk {

InstanceMutex::InstanceMutex(const wchar_t* name)
    : Handle_(CreateMutexW(nullptr, TRUE, name)),
      AlreadyExisted_(GetLastError() == ERROR_ALREADY_EXISTS) {}

InstanceMutex::~InstanceMutex() {
    if (Handle_) CloseHandle(Handle_);
}

// A second instance does not own the mutex; its release fails unnoticed.
void InstanceMutex::Release() {
    ReleaseMutex(Handle_);
}

}  // namespace kippwerk
