#pragma once
// TIniFile: typed reads and writes of one settings file, over a store that
// does the file work (the platform's profile functions, or IniFileStore).

#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "WriteResult.h"

namespace kippwerk {

// One key's new value in a write of several.
struct ProfileWrite {
    std::string_view Section;
    std::string_view Key;
    std::string_view Value;
    // The key's line is taken out instead (Value is not used).
    bool Remove = false;
};

class IProfileStore {
  public:
    virtual ~IProfileStore() = default;
    // The value of a key; empty when the file, the section or the key is missing.
    virtual std::string ReadString(std::string_view section, std::string_view key) = 0;
    // Every line of a section that is neither blank nor a comment, as written;
    // empty where the store cannot list a section.
    virtual std::vector<std::string> ReadSection(std::string_view /*section*/) { return {}; }
    // False when the value could not be written.
    virtual bool WriteString(std::string_view section, std::string_view key,
                             std::string_view value) = 0;
    // Several values: a store that can writes all of them or none; this one
    // writes them in order, and the first refused write stops the rest. False
    // when a value could not be written.
    virtual bool WriteStrings(std::span<const ProfileWrite> writes) {
        for (const ProfileWrite& write : writes)
            if (!(write.Remove ? RemoveKey(write.Section, write.Key)
                               : WriteString(write.Section, write.Key, write.Value)))
                return false;
        return true;
    }
    // Takes the key's line out; false when that could not be written.
    virtual bool RemoveKey(std::string_view /*section*/, std::string_view /*key*/) { return false; }
    // Makes earlier writes reach the disk; its outcome does not matter.
    virtual void Flush() = 0;
    virtual std::string FileName() const = 0;
    // Why the last refused write was refused, where the store can tell.
    virtual WriteResult WhyNotWritten() const { return WriteResult::Failed; }
    // The file exists but could not be read: reads give nothing, and writes
    // are refused so that what it holds is not lost.
    virtual bool Unreadable() const { return false; }
    // The last read found no file at all.
    virtual bool Missing() const { return false; }
};

// A store kept alive by another owner, so that one file read once at the start
// serves more than one reader.
class BorrowedProfileStore : public IProfileStore {
  public:
    explicit BorrowedProfileStore(IProfileStore& store) : Store_(store) {}
    std::string ReadString(std::string_view section, std::string_view key) override {
        return Store_.ReadString(section, key);
    }
    std::vector<std::string> ReadSection(std::string_view section) override {
        return Store_.ReadSection(section);
    }
    bool WriteString(std::string_view section, std::string_view key,
                     std::string_view value) override {
        return Store_.WriteString(section, key, value);
    }
    bool WriteStrings(std::span<const ProfileWrite> writes) override {
        return Store_.WriteStrings(writes);
    }
    bool RemoveKey(std::string_view section, std::string_view key) override {
        return Store_.RemoveKey(section, key);
    }
    void Flush() override { Store_.Flush(); }
    std::string FileName() const override { return Store_.FileName(); }
    WriteResult WhyNotWritten() const override { return Store_.WhyNotWritten(); }
    bool Unreadable() const override { return Store_.Unreadable(); }
    bool Missing() const override { return Store_.Missing(); }

  private:
    IProfileStore& Store_;
};

class EIniFileException : public std::runtime_error {
  public:
    EIniFileException(const std::string& message, WriteResult why)
        : std::runtime_error(message), Why(why) {}
    WriteResult Why;
};

class TIniFile {
  public:
    static constexpr std::size_t kMaxValueLength = 2047;

    explicit TIniFile(std::unique_ptr<IProfileStore> store) : Store_(std::move(store)) {}
    ~TIniFile() { UpdateFile(); }
    TIniFile(const TIniFile&) = delete;
    TIniFile& operator=(const TIniFile&) = delete;

    std::string FileName() const { return Store_->FileName(); }
    // The file exists but could not be read; reads gave the defaults.
    bool Unreadable() const { return Store_->Unreadable(); }
    // The last read found no file at all.
    bool Missing() const { return Store_->Missing(); }

    // Never fails and never creates the file; longer values are cut to 2047 characters.
    std::string ReadString(std::string_view section, std::string_view key);
    // The default when the value is not a valid integer.
    std::int32_t ReadInteger(std::string_view section, std::string_view key, std::int32_t dflt);
    // False only for a valid integer equal to 0.
    bool ReadBool(std::string_view section, std::string_view key, bool dflt);
    // The section's lines that are neither blank nor comments, as written.
    std::vector<std::string> ReadSection(std::string_view section) {
        return Store_->ReadSection(section);
    }

    // These throw EIniFileException, naming the file, when the store refuses the write.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view key, std::int32_t value);
    void WriteBool(std::string_view section, std::string_view key, bool value);
    // Several values at once, all or none where the store can; throws as above.
    void WriteStrings(std::span<const ProfileWrite> writes);

    // Makes the writes so far reach the disk; its outcome does not matter.
    void UpdateFile() { Store_->Flush(); }

  private:
    std::unique_ptr<IProfileStore> Store_;
};

}  // namespace kippwerk
