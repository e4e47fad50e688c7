#pragma once
// The settings file where the profile functions cannot reach it (a path
// longer than MAX_PATH): the core's INI editor over the whole file, read and
// replaced with the file functions. A UTF-16 file stays UTF-16.

#include <string>

#include "IniFile.h"

namespace kippwerk {

class WholeFileStore : public IProfileStore {
  public:
    explicit WholeFileStore(std::wstring path) : Path_(std::move(path)) {}

    std::string ReadString(std::string_view section, std::string_view key) override;
    bool WriteString(std::string_view section, std::string_view key,
                     std::string_view value) override;
    void Flush() override {}
    std::string FileName() const override;

  private:
    std::wstring Path_;
};

}  // namespace kippwerk
