#include "PosixDisk.h"

#include <fcntl.h>
#include <unistd.h>

#include <signal.h>

#include <cerrno>
#include <charconv>
#include <string>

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

std::error_code LastError() {
    // A full quota is a full disk to the user.
    if (errno == EDQUOT) return std::make_error_code(std::errc::no_space_on_device);
    return {errno, std::generic_category()};
}

std::error_code WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) return LastError();
        if (written == 0) return std::make_error_code(std::errc::no_space_on_device);
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
}

}  // namespace

std::error_code PosixDisk::WriteNewFile(const std::filesystem::path& file,
                                        std::string_view contents) {
    // 0666 under the umask, as any new file of the user's.
    Fd fd(::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (!fd.Valid()) return LastError();
    if (const std::error_code error = WriteAll(fd.Get(), contents)) return error;
    if (::fsync(fd.Get()) != 0 || !fd.Close()) return LastError();
    return {};
}

bool PosixDisk::SyncFolder(const std::filesystem::path& folder) {
    Fd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.Valid()) return false;
    // Some file systems cannot sync a folder at all; their renames are as safe as they get.
    return ::fsync(fd.Get()) == 0 || errno == EINVAL;
}

std::string PosixDisk::WriterName() const {
    return std::to_string(::getpid());
}

bool PosixDisk::WriterAlive(std::string_view writer) const {
    pid_t pid = 0;
    const auto [end, error] = std::from_chars(writer.data(), writer.data() + writer.size(), pid);
    if (error != std::errc() || end != writer.data() + writer.size() || pid <= 0) return false;
    // EPERM: the process exists but is another user's.
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

}  // namespace kippwerk
