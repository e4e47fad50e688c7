#include "WholeFileStore.h"

#include "WindowsApi.h"

#include <algorithm>

#include "FileText.h"
#include "IniDocument.h"
#include "LongPath.h"
#include "Utf.h"

namespace kippwerk {

namespace {

class FileHandle {
  public:
    explicit FileHandle(HANDLE handle) : Handle_(handle) {}
    ~FileHandle() {
        if (Valid()) CloseHandle(Handle_);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    bool Valid() const { return Handle_ != INVALID_HANDLE_VALUE; }
    HANDLE Get() const { return Handle_; }

  private:
    HANDLE Handle_;
};

enum class Found { Missing, Unreadable, Read };

Found ReadAll(const std::wstring& path, std::string& bytes) {
    const FileHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid()) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? Found::Missing
                                                                              : Found::Unreadable;
    }
    char buffer[64 * 1024];
    DWORD read = 0;
    for (;;) {
        if (!ReadFile(file.Get(), buffer, sizeof(buffer), &read, nullptr)) return Found::Unreadable;
        if (read == 0) return Found::Read;
        bytes.append(buffer, read);
    }
}

bool WriteAll(const std::wstring& path, const std::string& bytes) {
    const FileHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid()) return false;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const auto chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1 << 20));
        DWORD written = 0;
        if (!WriteFile(file.Get(), bytes.data() + done, chunk, &written, nullptr) || written == 0)
            return false;
        done += written;
    }
    return FlushFileBuffers(file.Get()) != FALSE;
}

// Asks the system whether this user may change the file, without changing it.
bool MayWrite(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)))
        return false;
    const FileHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    return file.Valid();
}

}  // namespace

std::string WholeFileStore::ReadString(std::string_view section, std::string_view key) {
    std::string bytes;
    if (ReadAll(LongPath(Path_), bytes) != Found::Read) return {};
    const auto text = DecodeFileText(bytes);
    if (!text) return {};
    return IniDocument(text->Utf8).Get(section, key).value_or(std::string());
}

bool WholeFileStore::WriteString(std::string_view section, std::string_view key,
                                 std::string_view value) {
    const std::wstring path = LongPath(Path_);
    std::string bytes;
    const Found found = ReadAll(path, bytes);
    // A file that cannot be read or understood, or may not be written, is
    // never replaced by a new one.
    if (found == Found::Unreadable || (found == Found::Read && !MayWrite(path))) return false;
    auto text = DecodeFileText(bytes);
    if (!text) return false;
    IniDocument document(text->Utf8);
    document.Set(section, key, value);
    text->Utf8 = document.Text();

    // A new file beside the old one, moved over it: a crash leaves one or the other.
    const std::wstring temporary = path + L".tmp-" + std::to_wstring(GetCurrentProcessId());
    DeleteFileW(temporary.c_str());
    if (!WriteAll(temporary, EncodeFileText(*text)) ||
        !MoveFileExW(temporary.c_str(), path.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DeleteFileW(temporary.c_str());
        return false;
    }
    return true;
}

std::string WholeFileStore::FileName() const {
    return Utf8(Path_);
}

}  // namespace kippwerk
