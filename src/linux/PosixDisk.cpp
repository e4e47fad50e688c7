#include "PosixDisk.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace kippwerk {
namespace {

// An open descriptor, closed when it goes; Close() tells how the close went,
// which for a written file can be the first word of a failed write.
class Fd {
  public:
    explicit Fd(int fd) : Fd_(fd) {}
    ~Fd() { Close(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int Get() const { return Fd_; }
    bool Valid() const { return Fd_ >= 0; }
    bool Close() {
        if (Fd_ < 0) return true;
        const int fd = Fd_;
        Fd_ = -1;
        return ::close(fd) == 0 || errno == EINTR;  // after EINTR the descriptor is gone
    }

  private:
    int Fd_;
};

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

}  // namespace

bool PosixDisk::WriteNewFile(const std::filesystem::path& file, std::string_view contents) {
    // 0666 under the umask, as any new file of the user's.
    Fd fd(::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    return fd.Valid() && WriteAll(fd.Get(), contents) && ::fsync(fd.Get()) == 0 && fd.Close();
}

bool PosixDisk::SyncFolder(const std::filesystem::path& folder) {
    Fd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.Valid()) return false;
    // Some file systems cannot sync a folder at all; their renames are as safe as they get.
    return ::fsync(fd.Get()) == 0 || errno == EINVAL;
}

}  // namespace kippwerk
