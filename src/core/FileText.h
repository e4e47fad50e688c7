#pragma once
// The text of a settings file in the encoding it was found in: UTF-8 (or any
// 8-bit text), or UTF-16 with a byte-order mark, or UTF-16LE without one, as
// Windows programs also write them. Edits happen on UTF-8; the file keeps its
// encoding.

#include <optional>
#include <string>
#include <string_view>

namespace kippwerk {

enum class FileEncoding { Bytes, Utf16LittleEndian, Utf16BigEndian, Utf16LittleEndianWithoutMark };

struct FileText {
    std::string Utf8;  // the text after the UTF-16 mark, or the bytes as they are
    FileEncoding Encoding = FileEncoding::Bytes;
};

// Nothing when a UTF-16 file with a mark is malformed (odd length, broken
// surrogate pairs). Bytes without a mark are UTF-16LE when they look like it
// (see LooksLikeUtf16LittleEndian) and decode; else they are taken over as
// they are, without a copy.
std::optional<FileText> DecodeFileText(std::string bytes);

// The file's bytes, with the UTF-16 mark where it had one.
std::string EncodeFileText(FileText text);

// Text of mostly Latin letters in UTF-16LE without a mark: an even length, and
// a NUL in the upper byte of at least half of the units but hardly ever in
// the lower one. 8-bit text holds a NUL at most here and there.
bool LooksLikeUtf16LittleEndian(std::string_view bytes);

// Well-formed UTF-8 (ASCII included): no stray, overlong or surrogate sequence.
bool IsUtf8(std::string_view text);

}  // namespace kippwerk
