#pragma once
// The text of a settings file in the encoding it was found in: UTF-8 (or any
// 8-bit text), or UTF-16 with a byte-order mark, as Windows also writes them.
// Edits happen on UTF-8; the file keeps its encoding.

#include <optional>
#include <string>
#include <string_view>

namespace kippwerk {

enum class FileEncoding { Bytes, Utf16LittleEndian, Utf16BigEndian };

struct FileText {
    std::string Utf8;  // the text after the UTF-16 mark, or the bytes as they are
    FileEncoding Encoding = FileEncoding::Bytes;
};

// Nothing when a UTF-16 file is malformed (odd length, broken surrogate pairs).
// Bytes that are not UTF-16 are taken over as they are, without a copy.
std::optional<FileText> DecodeFileText(std::string bytes);

// The file's bytes, with the UTF-16 mark where it had one.
std::string EncodeFileText(FileText text);

}  // namespace kippwerk
