#include "InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace kippwerk {

InstanceLock::InstanceLock(const std::filesystem::path& directory, const std::string& name) {
    if (directory.empty() || name.empty() || name.find('/') != std::string::npos) return;
    const auto file = directory / name;
    Fd_ = open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (Fd_ < 0) return;
    if (flock(Fd_, LOCK_EX | LOCK_NB) != 0) {
        AlreadyRunning_ = errno == EWOULDBLOCK;
        close(Fd_);
        Fd_ = -1;
    }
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
