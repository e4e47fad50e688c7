#pragma once
// Bytes and names on the disk through write, fsync and the folder's fsync.

#include "AtomicFile.h"

namespace kippwerk {

class PosixDisk : public IDurableDisk {
  public:
    std::error_code WriteNewFile(const std::filesystem::path& file,
                                 std::string_view contents) override;
    bool SyncFolder(const std::filesystem::path& folder) override;
    // The process id.
    std::string WriterName() const override;
    bool WriterAlive(std::string_view writer) const override;
};

}  // namespace kippwerk
