/*
 * Turns the bytes of a file into UTF-8 for editing and back into the encoding they came in.
 * DecodeFileText looks for a byte-order mark first, then for the NUL pattern of unmarked UTF-16LE,
 * and otherwise keeps the bytes. Its choice travels in FileText::Encoding, from which
 * EncodeFileText restores mark and byte order, so whoever edits the text must leave that field
 * alone. EncodeFileText and IsUtf8 share one UTF-8 reader, NextCodePoint.
 */
#include "FileText.h"

#include <cstdint>

namespace kippwerk {

namespace {

// Splits the code point into groups of six bits from the right, with the lead byte taking the
// rest: U+00FC becomes C3 BC. Surrogates are not refused here, so the caller has to pass whole
// code points, as DecodeUtf16 does.
void AppendUtf8(std::string& out, std::uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Splits the unit by arithmetic, so the result does not depend on the byte order of the machine.
void AppendUnit(std::string& out, std::uint16_t unit, bool bigEndian) {
    const char high = static_cast<char>(unit >> 8);
    const char low = static_cast<char>(unit & 0xFF);
    out += bigEndian ? high : low;
    out += bigEndian ? low : high;
}

// Decodes one UTF-8 sequence at `pos`; nothing when it is not well formed.
std::optional<std::uint32_t> NextCodePoint(std::string_view text, std::size_t& pos) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    // The number of leading one bits gives the length. A continuation byte (10xxxxxx), or a lead
    // from 0xF8 up, fits no row and gives 0.
    std::size_t length = lead < 0x80           ? 1
                         : (lead >> 5) == 0x6  ? 2
                         : (lead >> 4) == 0xE  ? 3
                         : (lead >> 3) == 0x1E ? 4
                                               : 0;
    if (length == 0 || pos + length > text.size()) return std::nullopt;
    // The mask drops the length bits of the lead: for three bytes 0xFF >> 4 is 0x0F, which keeps
    // the low four.
    std::uint32_t c = length == 1 ? lead : lead & (0xFF >> (length + 1));
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(pos + i) & 0xC0) != 0x80) return std::nullopt;
        c = (c << 6) | (byte(pos + i) & 0x3F);
    }
    // From here on `pos` has moved even when the value is refused below, while the earlier
    // failures leave it in place. A caller that goes on after a failure must set it itself.
    pos += length;
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
    return c;
}

// Expects the bytes without their mark. Empty input gives an empty text that still carries its
// encoding, so a file of nothing but a mark keeps it.
std::optional<FileText> DecodeUtf16(std::string_view bytes, FileEncoding encoding) {
    if (bytes.size() % 2 != 0) return std::nullopt;
    const bool little = encoding != FileEncoding::Utf16BigEndian;
    FileText text{{}, encoding};
    const auto unit = [&](std::size_t i) -> std::uint16_t {
        const auto first = static_cast<unsigned char>(bytes[i]);
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        return static_cast<std::uint16_t>(little ? first | (second << 8) : (first << 8) | second);
    };
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        const std::uint16_t u = unit(i);
        // A low surrogate counts only as the second half of a pair, which the next branch
        // consumes; met here, it stands alone.
        if (u >= 0xDC00 && u <= 0xDFFF) return std::nullopt;
        if (u >= 0xD800 && u <= 0xDBFF) {
            if (i + 2 >= bytes.size()) return std::nullopt;
            const std::uint16_t low = unit(i + 2);
            if (low < 0xDC00 || low > 0xDFFF) return std::nullopt;
            // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200, which is
            // U+1F600.
            AppendUtf8(text.Utf8, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
            i += 2;
        } else {
            AppendUtf8(text.Utf8, u);
        }
    }
    return text;
}

}  // namespace

bool LooksLikeUtf16LittleEndian(std::string_view bytes) {
    // Empty input needs its own test, since with zero units both comparisons at the end would
    // hold.
    if (bytes.empty() || bytes.size() % 2 != 0) return false;
    std::size_t upperNuls = 0;
    std::size_t lowerNuls = 0;
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        if (bytes[i] == '\0') ++lowerNuls;
        if (bytes[i + 1] == '\0') ++upperNuls;
    }
    // Of 32 units, at least 16 must have a NUL upper byte and at most 2 a NUL lower byte.
    const std::size_t units = bytes.size() / 2;
    // A NUL lower byte is U+0000 or a letter such as U+0100: rare in either case.
    return upperNuls * 2 >= units && lowerNuls * 16 <= units;
}

bool IsUtf8(std::string_view text) {
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t start = pos;
        if (!NextCodePoint(text, pos)) return false;
        // Overlong forms: a shorter sequence would have done.
        const std::size_t length = pos - start;
        const auto lead = static_cast<unsigned char>(text[start]);
        const auto second = length > 1 ? static_cast<unsigned char>(text[start + 1]) : 0;
        // The smallest forms allowed are C2 80 (U+0080), E0 A0 80 (U+0800) and F0 90 80 80
        // (U+10000). Anything below them, such as C0 80 for U+0000, has a shorter form.
        if ((length == 2 && lead < 0xC2) || (length == 3 && lead == 0xE0 && second < 0xA0) ||
            (length == 4 && lead == 0xF0 && second < 0x90))
            return false;
    }
    return true;
}

std::optional<FileText> DecodeFileText(std::string allBytes) {
    // Only a view of `allBytes`, so the string may be moved from no earlier than the last return.
    const std::string_view bytes = allBytes;
    if (bytes.starts_with("\xFF\xFE"))
        return DecodeUtf16(bytes.substr(2), FileEncoding::Utf16LittleEndian);
    if (bytes.starts_with("\xFE\xFF"))
        return DecodeUtf16(bytes.substr(2), FileEncoding::Utf16BigEndian);
    // The pattern is a guess, unlike a mark: when decoding fails, the bytes are kept as they are
    // instead of the file being refused.
    if (LooksLikeUtf16LittleEndian(bytes))
        if (auto text = DecodeUtf16(bytes, FileEncoding::Utf16LittleEndianWithoutMark)) return text;
    return FileText{std::move(allBytes), FileEncoding::Bytes};
}

std::string EncodeFileText(FileText text) {
    // Bytes go back unchecked, so 8-bit text that is not UTF-8 survives unchanged.
    if (text.Encoding == FileEncoding::Bytes) return std::move(text.Utf8);
    const bool big = text.Encoding == FileEncoding::Utf16BigEndian;
    std::string out = text.Encoding == FileEncoding::Utf16LittleEndianWithoutMark ? ""
                      : big                                                       ? "\xFE\xFF"
                                                                                  : "\xFF\xFE";
    // What DecodeFileText made plus ASCII edits is well formed; anything else
    // becomes U+FFFD rather than broken UTF-16.
    for (std::size_t pos = 0; pos < text.Utf8.size();) {
        const std::size_t start = pos;
        std::uint32_t c = 0xFFFD;
        // After a failure, reading resumes one byte past the start, wherever NextCodePoint left
        // `pos`. The loop therefore moves on each time, and a broken sequence may give several
        // U+FFFD.
        if (const auto next = NextCodePoint(text.Utf8, pos))
            c = *next;
        else
            pos = start + 1;
        if (c < 0x10000) {
            AppendUnit(out, static_cast<std::uint16_t>(c), big);
        } else {
            // The reverse of DecodeUtf16: U+1F600 less 0x10000 is 0xF600, whose upper ten bits
            // 0x3D give D83D and whose lower ten 0x200 give DE00.
            AppendUnit(out, static_cast<std::uint16_t>(0xD800 + ((c - 0x10000) >> 10)), big);
            AppendUnit(out, static_cast<std::uint16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)), big);
        }
    }
    return out;
}

}  // namespace kippwerk
