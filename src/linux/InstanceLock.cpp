/*
 * Holds two non-blocking flock locks, each living as long as its open descriptor: one on the named
 * file, one on the same path with ".ending" appended. The constructor tries the first and leaves
 * the outcome in AlreadyRunning_, which TakeOver refreshes by polling. The holder takes the second
 * in MarkEnding, and a start that lost the first probes it in HolderEnds.
 */
#include "InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <thread>
#include <utility>

namespace kippwerk {

InstanceLock::InstanceLock(const std::filesystem::path& directory, const std::string& name) {
    if (directory.empty() || name.empty() || name.find('/') != std::string::npos) return;
    File_ = directory / name;
    TryLock();
}

bool InstanceLock::TryLock() {
    Fd_ = open(File_.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    // A failed open leaves AlreadyRunning_ as it was: false on the constructor's try, still true
    // while TakeOver polls.
    if (Fd_ < 0) return true;
    if (flock(Fd_, LOCK_EX | LOCK_NB) != 0) {
        // errno is read before close() can overwrite it; a failure other than EWOULDBLOCK does not
        // count as another instance.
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

std::filesystem::path InstanceLock::EndingFile() const {
    return File_.string() + ".ending";
}

bool InstanceLock::HolderEnds() const {
    if (!AlreadyRunning_) return false;
    const int fd = open(EndingFile().c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const bool held = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    close(fd);  // lets go of the lock too, when this try got it
    return held;
}

void InstanceLock::MarkEnding() {
    if (Fd_ < 0 || EndingFd_ >= 0) return;
    EndingFd_ = open(EndingFile().c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (EndingFd_ >= 0) flock(EndingFd_, LOCK_EX | LOCK_NB);
}

InstanceLock::~InstanceLock() {
    Release();
}

void InstanceLock::Release() {
    // The ending mark goes last: a start that finds neither lock runs.
    const int ending = std::exchange(EndingFd_, -1);
    if (Fd_ < 0) {
        if (ending >= 0) close(ending);
        return;
    }
    // Unlocked explicitly, as close() alone keeps the lock while a forked child shares the
    // descriptor.
    flock(Fd_, LOCK_UN);
    close(Fd_);
    Fd_ = -1;
    if (ending >= 0) close(ending);
}

}  // namespace kippwerk
