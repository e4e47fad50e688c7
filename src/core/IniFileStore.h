#pragma once
// The settings file on platforms without profile functions: read at the first
// read and again whenever someone else changed it since; a write of several
// keys edits the file as it is then and replaces it whole, in one step. A new
// file starts with the general section, where people look first.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "AtomicFile.h"
#include "FileText.h"
#include "IniDocument.h"
#include "IniFile.h"

namespace kippwerk {

class IniFileStore : public IProfileStore {
  public:
    IniFileStore(std::filesystem::path path, IDurableDisk& disk)
        : Path_(std::move(path)), Disk_(disk) {}

    std::string ReadString(std::string_view section, std::string_view key) override;
    std::vector<std::string> ReadSection(std::string_view section) override;
    bool WriteString(std::string_view section, std::string_view key,
                     std::string_view value) override;
    bool WriteStrings(std::span<const ProfileWrite> writes) override;
    bool RemoveKey(std::string_view section, std::string_view key) override {
        const ProfileWrite write{section, key, {}, true};
        return WriteStrings({&write, 1});
    }
    void Flush() override {}
    std::string FileName() const override { return Path_.string(); }
    WriteResult WhyNotWritten() const override { return WhyNotWritten_; }
    bool Unreadable() const override { return Unreadable_; }
    bool Missing() const override { return Missing_; }

  private:
    // A regular file's size and time of its last change: what tells a file
    // changed by someone else since this store read or wrote it.
    struct Stamp {
        std::uintmax_t Size = 0;
        std::filesystem::file_time_type Written;
        bool operator==(const Stamp&) const = default;
    };
    std::optional<Stamp> StampNow() const;
    // The file as it is now, read and decoded; nothing when it exists but cannot
    // be read or understood.
    std::optional<FileText> ReadNow() const;
    // The file as it is now, when it is new to this store or someone else
    // changed it; false when it exists but cannot be read or understood.
    bool LoadWhenChanged();

    std::filesystem::path Path_;
    IDurableDisk& Disk_;
    // The file as this store last read or wrote it (empty when missing or not
    // understood), with its stamp then; a save of an unchanged file starts from it.
    std::optional<IniDocument> Known_;
    FileEncoding KnownEncoding_ = FileEncoding::Bytes;
    std::optional<Stamp> KnownStamp_;
    WriteResult WhyNotWritten_ = WriteResult::Written;
    // The last read found a file that it could not read.
    bool Unreadable_ = false;
    bool Missing_ = false;
};

}  // namespace kippwerk
