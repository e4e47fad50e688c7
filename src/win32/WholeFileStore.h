#pragma once
// The settings file at any path: the core's INI editor over the whole file,
// read at the first read and again whenever someone else changed it since,
// and replaced whole at each save. The file keeps its encoding (8-bit,
// UTF-16LE with or without a byte-order mark) and every line that is not
// written; a new file gets CRLF line ends and starts with the general section.

#include <optional>
#include <string>
#include <vector>

#include "FileReplace.h"
#include "FileText.h"
#include "IniDocument.h"
#include "IniFile.h"

namespace kippwerk {

class WholeFileStore : public IProfileStore {
  public:
    explicit WholeFileStore(std::wstring path) : Path_(std::move(path)) {}

    // An 8-bit file's value is UTF-8 where it is well formed (Notepad's way
    // since Windows 10 1903), else text of the ANSI code page.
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
    std::string FileName() const override;
    WriteResult WhyNotWritten() const override { return WhyNotWritten_; }
    bool Unreadable() const override { return Unreadable_; }
    bool Missing() const override { return Missing_; }

  private:
    // The file as it is now; false when it exists but cannot be read or understood.
    bool Load();
    // Load, when the file is new to this store or someone else changed it.
    bool LoadWhenChanged();

    std::wstring Path_;
    std::optional<IniDocument> Known_;
    FileEncoding KnownEncoding_ = FileEncoding::Bytes;
    std::optional<FileStamp> KnownStamp_;
    WriteResult WhyNotWritten_ = WriteResult::Written;
    bool Unreadable_ = false;
    bool Missing_ = false;
};

}  // namespace kippwerk
