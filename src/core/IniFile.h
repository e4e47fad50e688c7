#pragma once
// TIniFile: typed reads and writes of one settings file, over a store that
// does the file work (the platform's profile functions, or IniFileStore).

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kippwerk {

class IProfileStore {
  public:
    virtual ~IProfileStore() = default;
    // The value of a key; empty when the file, the section or the key is missing.
    virtual std::string ReadString(std::string_view section, std::string_view key) = 0;
    // False when the value could not be written.
    virtual bool WriteString(std::string_view section, std::string_view key,
                             std::string_view value) = 0;
    // Makes earlier writes reach the disk; its outcome does not matter.
    virtual void Flush() = 0;
    virtual std::string FileName() const = 0;
};

class EIniFileException : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class TIniFile {
  public:
    static constexpr std::size_t kMaxValueLength = 2047;

    explicit TIniFile(std::unique_ptr<IProfileStore> store) : Store_(std::move(store)) {}
    ~TIniFile() { Store_->Flush(); }
    TIniFile(const TIniFile&) = delete;
    TIniFile& operator=(const TIniFile&) = delete;

    std::string FileName() const { return Store_->FileName(); }

    // Never fails and never creates the file; longer values are cut to 2047 characters.
    std::string ReadString(std::string_view section, std::string_view key);
    // The default when the value is not a valid integer.
    std::int32_t ReadInteger(std::string_view section, std::string_view key, std::int32_t dflt);
    // False only for a valid integer equal to 0.
    bool ReadBool(std::string_view section, std::string_view key, bool dflt);

    // These throw EIniFileException, naming the file, when the store refuses the write.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view key, std::int32_t value);
    void WriteBool(std::string_view section, std::string_view key, bool value);

  private:
    std::unique_ptr<IProfileStore> Store_;
};

}  // namespace kippwerk
