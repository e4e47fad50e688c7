#pragma once
// The settings file on platforms without profile functions: read and parsed
// once, at the first read; a write of several keys edits the file as it is
// then and replaces it whole, in one step.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "AtomicFile.h"
#include "IniDocument.h"
#include "IniFile.h"

namespace kippwerk {

class IniFileStore : public IProfileStore {
  public:
    IniFileStore(std::filesystem::path path, IDurableDisk& disk)
        : Path_(std::move(path)), Disk_(disk) {}

    std::string ReadString(std::string_view section, std::string_view key) override;
    bool WriteString(std::string_view section, std::string_view key,
                     std::string_view value) override;
    bool WriteStrings(std::span<const ProfileWrite> writes) override;
    void Flush() override {}
    std::string FileName() const override { return Path_.string(); }

  private:
    std::filesystem::path Path_;
    IDurableDisk& Disk_;
    // The file as the first read found it (empty when missing or not understood),
    // until a write.
    std::optional<IniDocument> Read_;
};

}  // namespace kippwerk
