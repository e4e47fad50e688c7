#include "WholeFileStore.h"

#include "WindowsApi.h"

#include "LongPath.h"
#include "Settings.h"
#include "Utf.h"

namespace kippwerk {

namespace {

std::string AnsiToUtf8(std::string_view text) {
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    const int length = MultiByteToWideChar(CP_ACP, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), size, wide.data(), length);
    return Utf8(wide);
}

}  // namespace

bool WholeFileStore::Load() {
    const std::wstring path = LongPath(Path_);
    // Taken before the read: a change made during it shows as a new stamp.
    KnownStamp_ = StampOf(path);
    std::string bytes;
    const FileRead read = ReadWholeFile(path, bytes);
    Missing_ = read == FileRead::Missing;
    auto text = read == FileRead::Unreadable ? std::nullopt : DecodeFileText(std::move(bytes));
    if (!text) {
        Known_.reset();
        KnownStamp_.reset();
        return false;
    }
    KnownEncoding_ = text->Encoding;
    Known_.emplace(std::move(text->Utf8));
    Known_->SetNewLineWhenNone("\r\n");
    return true;
}

bool WholeFileStore::LoadWhenChanged() {
    if (Known_ && KnownStamp_ && StampOf(LongPath(Path_)) == KnownStamp_) return true;
    Unreadable_ = !Load();
    return !Unreadable_;
}

std::string WholeFileStore::ReadString(std::string_view section, std::string_view key) {
    if (!LoadWhenChanged()) return {};
    std::string value = Known_->Get(section, key).value_or(std::string());
    // The profile functions ended a value at a NUL; so does this.
    if (const auto nul = value.find('\0'); nul != std::string::npos) value.resize(nul);
    if (KnownEncoding_ == FileEncoding::Bytes && !IsUtf8(value)) return AnsiToUtf8(value);
    return value;
}

std::vector<std::string> WholeFileStore::ReadSection(std::string_view section) {
    if (!LoadWhenChanged()) return {};
    std::vector<std::string> lines = Known_->SectionLines(section);
    if (KnownEncoding_ == FileEncoding::Bytes)
        for (std::string& line : lines)
            if (!IsUtf8(line)) line = AnsiToUtf8(line);
    return lines;
}

bool WholeFileStore::WriteString(std::string_view section, std::string_view key,
                                 std::string_view value) {
    const ProfileWrite write{section, key, value};
    return WriteStrings({&write, 1});
}

bool WholeFileStore::WriteStrings(std::span<const ProfileWrite> writes) {
    // A file changed by hand since it was read is read again, so that its
    // other lines are kept; one that cannot be read is never replaced.
    if (!LoadWhenChanged()) {
        WhyNotWritten_ = WriteResult::Unreadable;
        return false;
    }
    if (Known_->Text().empty()) {
        Known_.emplace(std::string("[") + kGeneralSection + "]\r\n");
        Known_->SetNewLineWhenNone("\r\n");
    }
    for (const ProfileWrite& write : writes) {
        if (write.Remove)
            Known_->Remove(write.Section, write.Key);
        else
            Known_->Set(write.Section, write.Key, write.Value);
    }
    const bool bytes = KnownEncoding_ == FileEncoding::Bytes;
    const std::string encoded = bytes ? "" : EncodeFileText({Known_->Text(), KnownEncoding_});
    WhyNotWritten_ =
        ReplaceWholeFile(LongPath(Path_), bytes ? std::string_view(Known_->Text()) : encoded);
    if (WhyNotWritten_ != WriteResult::Written) {
        // What the file holds now is not known: the next save reads it.
        Known_.reset();
        KnownStamp_.reset();
        return false;
    }
    KnownStamp_ = StampOf(LongPath(Path_));
    return true;
}

std::string WholeFileStore::FileName() const {
    return Utf8(Path_);
}

}  // namespace kippwerk
