/*
 * Ties the profile-store interface to one file path; no values are kept here between calls.
 */
#pragma once
// The settings file through the private-profile functions.

#include <string>

#include "IniFile.h"

namespace kippwerk {

class ProfileStore : public IProfileStore {
  public:
    explicit ProfileStore(std::wstring path) : Path_(std::move(path)) {}

    std::string ReadString(std::string_view section, std::string_view key) override;
    bool WriteString(std::string_view section, std::string_view key,
                     std::string_view value) override;
    void Flush() override;
    std::string FileName() const override;

  private:
    // Should be a full path: the profile functions look for a bare file name in the Windows
    // folder.
    std::wstring Path_;
};

}  // namespace kippwerk
