#include "IniFileStore.h"

#include "FileText.h"

namespace kippwerk {

namespace fs = std::filesystem;

std::string IniFileStore::ReadString(std::string_view section, std::string_view key) {
    if (!Read_) {
        const auto bytes = ReadWholeFile(Path_);
        const auto text = bytes ? DecodeFileText(*bytes) : std::nullopt;
        Read_.emplace(text ? std::string_view(text->Utf8) : std::string_view());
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
    const auto bytes = ReadWholeFile(Path_);
    // An existing file that cannot be read, or not understood, must not be
    // replaced by a new one.
    if (exists && !bytes) return false;
    auto text = DecodeFileText(bytes.value_or(std::string()));
    if (!text) return false;
    IniDocument document(text->Utf8);
    for (const ProfileWrite& write : writes) document.Set(write.Section, write.Key, write.Value);
    text->Utf8 = document.Text();
    if (!ReplaceFileAtomically(Path_, EncodeFileText(*text), Disk_)) return false;
    Read_ = std::move(document);
    return true;
}

}  // namespace kippwerk
