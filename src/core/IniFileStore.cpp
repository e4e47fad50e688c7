#include "IniFileStore.h"

#include "FileText.h"

namespace kippwerk {

namespace fs = std::filesystem;

std::string IniFileStore::ReadString(std::string_view section, std::string_view key) {
    if (!Read_) {
        auto bytes = ReadWholeFile(Path_);
        auto text = bytes ? DecodeFileText(std::move(*bytes)) : std::nullopt;
        Read_.emplace(text ? std::move(text->Utf8) : std::string());
    }
    return Read_->Get(section, key).value_or(std::string());
}

bool IniFileStore::WriteString(std::string_view section, std::string_view key,
                               std::string_view value) {
    const ProfileWrite write{section, key, value};
    return WriteStrings({&write, 1});
}

bool IniFileStore::WriteStrings(std::span<const ProfileWrite> writes) {
    // The file is read again: lines changed by hand since the start are kept.
    std::error_code error;
    const bool exists = fs::exists(Path_, error);
    auto bytes = ReadWholeFile(Path_);
    // An existing file that cannot be read, or not understood, must not be
    // replaced by a new one.
    if (exists && !bytes) return false;
    auto text = DecodeFileText(bytes ? std::move(*bytes) : std::string());
    if (!text) return false;
    IniDocument document(std::move(text->Utf8));
    for (const ProfileWrite& write : writes) document.Set(write.Section, write.Key, write.Value);
    if (!ReplaceFileAtomically(
            Path_, EncodeFileText({std::move(document).TakeText(), text->Encoding}), Disk_))
        return false;
    // Read again should a read follow: this store keeps no second copy of a large file.
    Read_.reset();
    return true;
}

}  // namespace kippwerk
