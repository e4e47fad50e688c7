#pragma once
// Replacing a file's contents so that a reader, a kill or a power cut finds the
// old contents or the new ones, never a mix.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kippwerk {

// What the standard library cannot do: wait until bytes and names are on the disk.
class IDurableDisk {
  public:
    virtual ~IDurableDisk() = default;
    // Creates `file`, which does not exist yet, with `contents`, and returns once
    // they are on the disk. False on any failure; a part written may be left.
    virtual bool WriteNewFile(const std::filesystem::path& file, std::string_view contents) = 0;
    // Returns once the folder's entries, a rename into it included, are on the disk.
    virtual bool SyncFolder(const std::filesystem::path& folder) = 0;
};

// Replaces the file's contents with a new file beside it that is on the disk
// before it is renamed over the file; then the folder is synced. Keeps the old
// file's permissions, writes through links to the file they name, refuses a
// file that may not be written (a rename must not get around that), creates a
// missing file with its directory. False on any failure, the old file untouched
// unless only the final sync of the folder failed.
bool ReplaceFileAtomically(const std::filesystem::path& path, std::string_view contents,
                           IDurableDisk& disk);

// The whole file, or nothing when it is missing or unreadable.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path);

}  // namespace kippwerk
