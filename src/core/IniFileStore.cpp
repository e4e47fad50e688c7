#include "IniFileStore.h"

#include "FileText.h"
#include "Settings.h"

namespace kippwerk {

namespace fs = std::filesystem;

std::optional<IniFileStore::Stamp> IniFileStore::StampNow() const {
    std::error_code error;
    const auto status = fs::status(Path_, error);
    if (error || !fs::is_regular_file(status)) return std::nullopt;
    Stamp stamp{fs::file_size(Path_, error), fs::last_write_time(Path_, error)};
    if (error) return std::nullopt;
    return stamp;
}

std::optional<FileText> IniFileStore::ReadNow() const {
    std::error_code error;
    const bool exists = fs::exists(Path_, error);
    auto bytes = ReadWholeFile(Path_);
    // An existing file that cannot be read, or not understood, must not be
    // replaced by a new one.
    if (exists && !bytes) return std::nullopt;
    return DecodeFileText(bytes ? std::move(*bytes) : std::string());
}

std::string IniFileStore::ReadString(std::string_view section, std::string_view key) {
    LoadWhenChanged();
    return Known_->Get(section, key).value_or(std::string());
}

std::vector<std::string> IniFileStore::ReadSection(std::string_view section) {
    LoadWhenChanged();
    return Known_->SectionLines(section);
}

bool IniFileStore::LoadWhenChanged() {
    if (Known_ && KnownStamp_ && StampNow() == KnownStamp_) return true;
    // Taken before the read: a change made during it shows as a new stamp.
    KnownStamp_ = StampNow();
    std::error_code error;
    Missing_ = !fs::exists(Path_, error) && !error;
    auto text = ReadNow();
    KnownEncoding_ = text ? text->Encoding : FileEncoding::Bytes;
    Known_.emplace(text ? std::move(text->Utf8) : std::string());
    // A file that cannot be read now is read again at the next read or save,
    // and refused there.
    if (!text) KnownStamp_.reset();
    Unreadable_ = !text;
    return !Unreadable_;
}

bool IniFileStore::WriteString(std::string_view section, std::string_view key,
                               std::string_view value) {
    const ProfileWrite write{section, key, value};
    return WriteStrings({&write, 1});
}

bool IniFileStore::WriteStrings(std::span<const ProfileWrite> writes) {
    // A file changed by hand since it was read is read again, so that its other
    // lines are kept; an unchanged one (a save at each menu change) is not.
    if (!LoadWhenChanged()) {
        Known_.reset();
        WhyNotWritten_ = WriteResult::Unreadable;
        return false;
    }
    if (Known_->Text().empty()) Known_.emplace(std::string("[") + kGeneralSection + "]\n");
    for (const ProfileWrite& write : writes) {
        if (write.Remove)
            Known_->Remove(write.Section, write.Key);
        else
            Known_->Set(write.Section, write.Key, write.Value);
    }
    const bool utf16 = KnownEncoding_ != FileEncoding::Bytes;
    const std::string encoded = utf16 ? EncodeFileText({Known_->Text(), KnownEncoding_}) : "";
    WhyNotWritten_ =
        ReplaceFileAtomically(Path_, utf16 ? std::string_view(encoded) : Known_->Text(), Disk_);
    if (WhyNotWritten_ != WriteResult::Written) {
        // What the file holds now is not known: the next read or save reads it.
        Known_.reset();
        KnownStamp_.reset();
        return false;
    }
    KnownStamp_ = StampNow();
    return true;
}

}  // namespace kippwerk
