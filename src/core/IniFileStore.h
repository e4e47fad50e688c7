#pragma once
// The settings file on platforms without profile functions: each read parses
// the file afresh, each write edits it and replaces it atomically.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "IniFile.h"

namespace kippwerk {

class IniFileStore : public IProfileStore {
  public:
    explicit IniFileStore(std::filesystem::path path) : Path_(std::move(path)) {}

    std::string ReadString(std::string_view section, std::string_view key) override;
    bool WriteString(std::string_view section, std::string_view key,
                     std::string_view value) override;
    void Flush() override {}
    std::string FileName() const override { return Path_.string(); }

  private:
    std::filesystem::path Path_;
};

// Replaces the file's contents with a new file renamed over it, so that a reader
// or a crash never sees half a file. Keeps the old file's permissions, refuses a
// file that may not be written (a rename must not get around that), creates a
// missing file with its directory. False on any failure, the old file untouched.
bool ReplaceFileAtomically(const std::filesystem::path& path, std::string_view contents);

// The whole file, or nothing when it is missing or unreadable.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path);

}  // namespace kippwerk
