#include "InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

namespace kippwerk {

InstanceLock::InstanceLock(const std::filesystem::path& directory, const std::string& name) {
    if (directory.empty() || name.empty() || name.find('/') != std::string::npos) return;
    File_ = directory / name;
    TryLock();
}

bool InstanceLock::TryLock() {
    Fd_ = open(File_.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (Fd_ < 0) return true;
    if (flock(Fd_, LOCK_EX | LOCK_NB) != 0) {
        AlreadyRunning_ = errno == EWOULDBLOCK;
        close(Fd_);
        Fd_ = -1;
    } else {
        AlreadyRunning_ = false;
    }
    return !AlreadyRunning_;
}

bool InstanceLock::TakeOver(std::chrono::milliseconds wait) {
    const auto until = std::chrono::steady_clock::now() + wait;
    // Only a start that found the lock taken waits, and only this once.
    while (AlreadyRunning_ && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        TryLock();
    }
    return !AlreadyRunning_;
}

InstanceLock::~InstanceLock() {
    Release();
}

void InstanceLock::Release() {
    if (Fd_ < 0) return;
    flock(Fd_, LOCK_UN);
    close(Fd_);
    Fd_ = -1;
}

}  // namespace kippwerk
