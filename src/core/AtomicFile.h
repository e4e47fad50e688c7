#pragma once
// Replacing a file's contents so that a reader, a kill or a power cut finds the
// old contents or the new ones, never a mix.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "WriteResult.h"

namespace kippwerk {

// What the standard library cannot do: wait until bytes and names are on the disk.
class IDurableDisk {
  public:
    virtual ~IDurableDisk() = default;
    // Creates `file`, which does not exist yet, with `contents`, and returns once
    // they are on the disk. The system's error on any failure; a part written may be left.
    virtual std::error_code WriteNewFile(const std::filesystem::path& file,
                                         std::string_view contents) = 0;
    // Returns once the folder's entries, a rename into it included, are on the disk.
    virtual bool SyncFolder(const std::filesystem::path& folder) = 0;
    // Names this writer in its temporary files (a process id), so that a file
    // left by a writer that is gone can be told from one still being written.
    virtual std::string WriterName() const { return {}; }
    // False only when the writer of that name is known to be gone.
    virtual bool WriterAlive(std::string_view /*writer*/) const { return true; }
};

// Replaces the file's contents with a new file beside it that is on the disk
// before it is renamed over the file; then the folder is synced. Keeps the old
// file's permissions, writes through links to the file they name, refuses a
// file that may not be written (a rename must not get around that), creates a
// missing file with its directory. On any failure the old file is untouched,
// unless only the final sync of the folder failed.
WriteResult ReplaceFileAtomically(const std::filesystem::path& path, std::string_view contents,
                                  IDurableDisk& disk);

// The whole file, or nothing when it is missing or unreadable.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path);

}  // namespace kippwerk
