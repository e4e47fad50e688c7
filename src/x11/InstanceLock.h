#pragma once
// One instance per user session: an exclusive lock on the file "KippwerkMutex"
// in the user's runtime directory, dropped by the kernel when the process ends.

#include <filesystem>

namespace kippwerk {

class InstanceLock {
  public:
    // Tries the lock at once. A lock that cannot even be tried (no safe
    // directory, no file) counts as taken by this instance.
    explicit InstanceLock(const std::filesystem::path& directory);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // True when another process holds the lock.
    bool AlreadyRunning() const { return AlreadyRunning_; }
    void Release();

  private:
    int Fd_ = -1;
    bool AlreadyRunning_ = false;
};

inline constexpr const char* kInstanceLockName = "KippwerkMutex";

}  // namespace kippwerk
