#pragma once
// One instance per user and X display: an exclusive lock on a file named for
// the display in the user's runtime directory, dropped by the kernel when the
// process ends. A second lock beside it, taken once the holder ends, tells a
// new start to wait for the lock rather than end.

#include <chrono>
#include <filesystem>
#include <string>

namespace kippwerk {

class InstanceLock {
  public:
    // Tries the lock at once. A lock that cannot even be tried (no safe
    // directory, no file) counts as taken by this instance.
    // `name` is a plain file name (InstanceLockName).
    InstanceLock(const std::filesystem::path& directory, const std::string& name);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // True when another process holds the lock.
    bool AlreadyRunning() const { return AlreadyRunning_; }
    // True when the process that holds the lock has said that it ends.
    bool HolderEnds() const;
    // Says that this process, which holds the lock, ends; until it is gone.
    void MarkEnding();
    // Waits up to `wait` for the process that holds the lock to let it go as
    // it ends (a restart, an update); true once this one holds it.
    bool TakeOver(std::chrono::milliseconds wait);
    void Release();

  private:
    bool TryLock();
    std::filesystem::path EndingFile() const;

    std::filesystem::path File_;
    int Fd_ = -1;
    int EndingFd_ = -1;
    bool AlreadyRunning_ = false;
};

}  // namespace kippwerk
