/*
 * Keeps one instance running by a named mutex, and tells a waiting start that the holder is ending
 * through a named event whose mere existence is the message.
 */
#include "InstanceMutex.h"

namespace kippwerk {

// The members initialize in their declared order, so GetLastError is read directly after
// CreateMutexW, before another call can replace its value.
InstanceMutex::InstanceMutex(const wchar_t* name)
    : Handle_(CreateMutexW(nullptr, TRUE, name)),
      AlreadyExisted_(GetLastError() == ERROR_ALREADY_EXISTS),
      Owned_(Handle_ && !AlreadyExisted_) {}

namespace {

const wchar_t* const kEndingEvent = L"KippwerkEnding";

}  // namespace

InstanceMutex::~InstanceMutex() {
    if (Ending_) CloseHandle(Ending_);
    if (Handle_) CloseHandle(Handle_);
}

bool InstanceMutex::HolderEnds() const {
    if (Owned_) return false;
    const HANDLE ending = OpenEventW(SYNCHRONIZE, FALSE, kEndingEvent);
    if (!ending) return false;
    CloseHandle(ending);
    return true;
}

void InstanceMutex::MarkEnding() {
    // Nobody waits on this event: HolderEnds only tests whether the name opens.
    if (Owned_ && !Ending_) Ending_ = CreateEventW(nullptr, TRUE, TRUE, kEndingEvent);
}

bool InstanceMutex::TakeOver(DWORD timeoutMs) {
    if (!Owned_ && Handle_) {
        // Abandoned: the holder died without letting go; it runs no more either.
        const DWORD result = WaitForSingleObject(Handle_, timeoutMs);
        Owned_ = result == WAIT_OBJECT_0 || result == WAIT_ABANDONED;
    }
    return Owned_;
}

void InstanceMutex::Release() {
    if (Owned_) ReleaseMutex(Handle_);
    Owned_ = false;
}

}  // namespace kippwerk
