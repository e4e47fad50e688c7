#pragma once
// A file read whole and replaced whole: a new file is written beside the old
// one, flushed to the disk and moved over it in one step, so that a kill or a
// power cut leaves the old contents or the new ones, never a part.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "WriteResult.h"

namespace kippwerk {

enum class FileRead { Missing, Unreadable, Read };

// `path` in the form LongPath gives; `bytes` gets the whole file. A folder
// at the path counts as no file.
FileRead ReadWholeFile(const std::wstring& path, std::string& bytes);

// A regular file's size and time of its last change: what tells that someone
// else changed the file since it was read. Nothing when there is no such file.
struct FileStamp {
    std::uint64_t Size = 0;
    std::uint64_t Written = 0;
    bool operator==(const FileStamp&) const = default;
};
std::optional<FileStamp> StampOf(const std::wstring& path);

// Replaces (or creates) the file. The temporary file is named
// ".<file>.tmp-<process id>-<random>"; ones left by a process that is gone
// are cleared away, a running writer's never. A file that may not be written
// is refused, as a move over it would get around that.
WriteResult ReplaceWholeFile(const std::wstring& path, std::string_view bytes);

}  // namespace kippwerk
