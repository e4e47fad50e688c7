/*
 * Reads a file whole, stamps it, and replaces it by way of a temporary file in the same folder.
 * ReplaceWholeFile runs the steps in order: ask whether the old file may be changed, clear
 * leftovers of ended writers, write and flush the new file, then move it into place. The
 * temporary's name carries the writer's process id, which is how a later save tells a leftover
 * from a file still being written. System errors travel as DWORD codes and become a WriteResult at
 * the end.
 */
#include "FileReplace.h"

#include "WindowsApi.h"

#include <algorithm>
#include <charconv>
#include <random>

namespace kippwerk {

namespace {

// Owns a handle from CreateFileW, whose failure value is INVALID_HANDLE_VALUE and not null. Close
// may be called early; the destructor then finds nothing left to close.
class FileHandle {
  public:
    explicit FileHandle(HANDLE handle) : Handle_(handle) {}
    ~FileHandle() { Close(); }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    bool Valid() const { return Handle_ != INVALID_HANDLE_VALUE; }
    HANDLE Get() const { return Handle_; }
    void Close() {
        if (Valid()) CloseHandle(Handle_);
        Handle_ = INVALID_HANDLE_VALUE;
    }

  private:
    HANDLE Handle_;
};

// Kept apart from FileHandle because a search handle must be closed with FindClose, not
// CloseHandle.
class FindHandle {
  public:
    explicit FindHandle(HANDLE handle) : Handle_(handle) {}
    ~FindHandle() {
        if (Handle_ != INVALID_HANDLE_VALUE) FindClose(Handle_);
    }
    FindHandle(const FindHandle&) = delete;
    FindHandle& operator=(const FindHandle&) = delete;
    HANDLE Get() const { return Handle_; }

  private:
    HANDLE Handle_;
};

WriteResult ResultOf(DWORD error) {
    switch (error) {
        case ERROR_SUCCESS:
            return WriteResult::Written;
        case ERROR_ACCESS_DENIED:
        case ERROR_WRITE_PROTECT:
            return WriteResult::NoRights;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return WriteResult::NoSpace;
        default:
            return WriteResult::Failed;
    }
}

// Keeps the trailing backslash. Without any backslash npos + 1 wraps to 0, so the folder is empty
// and the whole path is the file name.
std::wstring FolderOf(const std::wstring& path) {
    return path.substr(0, path.find_last_of(L'\\') + 1);
}

// For C:\a\kipp.ini this gives C:\a\.kipp.ini.tmp- and the process id follows directly.
// TemporaryBeside and RemoveLeftTemporaries must agree on this form.
std::wstring TemporaryPrefix(const std::wstring& path) {
    return FolderOf(path) + L"." + path.substr(path.find_last_of(L'\\') + 1) + L".tmp-";
}

bool ProcessGone(DWORD id) {
    const HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, id);
    // Any other error, such as denied access, means that the process may still run, so its file
    // stays.
    if (!process) return GetLastError() == ERROR_INVALID_PARAMETER;  // no such process
    // A process object can outlast its process while someone holds a handle to it; it is signalled
    // once the process has ended, and a wait of 0 only looks.
    const bool gone = WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
    CloseHandle(process);
    return gone;
}

// A process killed while it wrote leaves its temporary file behind; the next
// save clears those of writers that are gone.
void RemoveLeftTemporaries(const std::wstring& path) {
    const std::wstring prefix = TemporaryPrefix(path);
    const std::wstring folder = FolderOf(path);
    // Found names come without the folder, so the id starts at the prefix length less the
    // folder's: 14 for ".kipp.ini.tmp-".
    const std::size_t nameStart = prefix.size() - folder.size();
    WIN32_FIND_DATAW found{};
    const FindHandle search(FindFirstFileW((prefix + L"*").c_str(), &found));
    if (search.Get() == INVALID_HANDLE_VALUE) return;
    do {
        // In a do-while, continue still evaluates the condition, so the search moves on to the
        // next file.
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        const std::wstring name = found.cFileName;
        std::string writer;
        // Takes the text up to the next dash: "4120" from ".kipp.ini.tmp-4120-0a1b2c3d4e5f6071". A
        // character outside ASCII becomes '?', which the number check below refuses.
        for (std::size_t i = nameStart; i < name.size() && name[i] != L'-'; ++i)
            writer += static_cast<char>(name[i] < 128 ? name[i] : '?');
        DWORD id = 0;
        const auto [end, error] = std::from_chars(writer.data(), writer.data() + writer.size(), id);
        // The whole text must be one number that fits a DWORD; a file named otherwise is left
        // alone.
        if (error != std::errc() || end != writer.data() + writer.size() || writer.empty() ||
            !ProcessGone(id))
            continue;
        DeleteFileW((folder + name).c_str());
    } while (FindNextFileW(search.Get(), &found));
}

std::wstring TemporaryBeside(const std::wstring& path) {
    std::random_device random;
    wchar_t tail[24];
    // Two 32-bit numbers make 16 hex digits, which with the terminator fit the 24 characters.
    swprintf(tail, 24, L"%08x%08x", random(), random());
    return TemporaryPrefix(path) + std::to_wstring(GetCurrentProcessId()) + L"-" + tail;
}

// The new file whole and on the disk, or the system's error.
DWORD WriteNewFile(const std::wstring& path, std::string_view bytes) {
    // CREATE_NEW fails if the name is taken, so no existing file is overwritten; share mode 0
    // keeps others from opening it meanwhile.
    FileHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid()) return GetLastError();
    std::size_t done = 0;
    while (done < bytes.size()) {
        // WriteFile takes a DWORD length, so large contents go in pieces of at most 1 MiB:
        // 2,500,000 bytes need two full pieces and one of 402,848.
        const auto chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1 << 20));
        DWORD written = 0;
        if (!WriteFile(file.Get(), bytes.data() + done, chunk, &written, nullptr))
            return GetLastError();
        // Without this a write that succeeds but takes no bytes would loop forever.
        if (written == 0) return ERROR_WRITE_FAULT;
        done += written;
    }
    // Must come before the move, or the final name could point to contents not yet on the disk.
    if (!FlushFileBuffers(file.Get())) return GetLastError();
    file.Close();
    return ERROR_SUCCESS;
}

// Asks the system whether this user may change the existing file, without changing it.
WriteResult MayReplace(const std::wstring& path, DWORD attributes) {
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return WriteResult::Failed;
    if (attributes & FILE_ATTRIBUTE_READONLY) return WriteResult::ReadOnlyFile;
    // OPEN_EXISTING truncates nothing. Written here means only that the file may be replaced.
    const FileHandle file(CreateFileW(path.c_str(), GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.Valid()) return WriteResult::Written;
    return GetLastError() == ERROR_ACCESS_DENIED ? WriteResult::ReadOnlyFile : WriteResult::Failed;
}

}  // namespace

FileRead ReadWholeFile(const std::wstring& path, std::string& bytes) {
    bytes.clear();
    // A folder in the file's place holds no settings; a save is refused there.
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return FileRead::Missing;
    const FileHandle file(CreateFileW(path.c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid()) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
                   ? FileRead::Missing
                   : FileRead::Unreadable;
    }
    LARGE_INTEGER size{};
    // The size only reserves memory; the loop reads until the end, so a file that grows or shrinks
    // meanwhile is still taken as it is read.
    if (GetFileSizeEx(file.Get(), &size) && size.QuadPart > 0)
        bytes.reserve(static_cast<std::size_t>(size.QuadPart));
    std::string buffer(1 << 20, '\0');
    for (;;) {
        DWORD read = 0;
        // On a failure midway `bytes` keeps the part already read, so callers must go by the
        // result.
        if (!ReadFile(file.Get(), buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr))
            return FileRead::Unreadable;
        if (read == 0) return FileRead::Read;
        bytes.append(buffer.data(), read);
    }
}

std::optional<FileStamp> StampOf(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return std::nullopt;
    // The high half is widened to 64 bits before the shift: high 1 and low 5 give 4294967301.
    return FileStamp{(std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow,
                     (std::uint64_t{data.ftLastWriteTime.dwHighDateTime} << 32) |
                         data.ftLastWriteTime.dwLowDateTime};
}

WriteResult ReplaceWholeFile(const std::wstring& path, std::string_view bytes) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        // Checked before anything is written, so a refusal leaves the folder untouched.
        if (const WriteResult may = MayReplace(path, attributes); may != WriteResult::Written)
            return may;
    } else if (const DWORD error = GetLastError();
               error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) {
        return ResultOf(error);
    }

    RemoveLeftTemporaries(path);
    const std::wstring temporary = TemporaryBeside(path);
    DWORD error = WriteNewFile(temporary, bytes);
    // The move is tried only after a complete write. Both names are in one folder, so it is a
    // rename and not a copy.
    if (error == ERROR_SUCCESS && !MoveFileExW(temporary.c_str(), path.c_str(),
                                               MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        error = GetLastError();
    // The error is already saved, as DeleteFileW may overwrite the system's last error.
    if (error != ERROR_SUCCESS) DeleteFileW(temporary.c_str());
    return ResultOf(error);
}

}  // namespace kippwerk
