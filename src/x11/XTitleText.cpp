#include "XTitleText.h"

namespace kippwerk {
namespace {

constexpr char kEscape = '\x1B';
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

void AppendLatin1(std::string& out, unsigned char byte) {
    if (byte < 0x80) {
        out += static_cast<char>(byte);
    } else {
        out += static_cast<char>(0xC0 | (byte >> 6));
        out += static_cast<char>(0x80 | (byte & 0x3F));
    }
}

// The character sets compound text switches between, as far as Kippwerk reads them.
enum class Set { Ascii, Latin1, Other };

std::string FromCompoundText(std::string_view bytes) {
    std::string out;
    Set left = Set::Ascii;    // GL: bytes 0x21 to 0x7E
    Set right = Set::Latin1;  // GR: bytes 0xA0 to 0xFF
    std::size_t i = 0;
    while (i < bytes.size()) {
        if (bytes[i] != kEscape) {
            const auto byte = static_cast<unsigned char>(bytes[i++]);
            const bool high = byte >= 0xA0;
            const bool low = byte > 0x20 && byte < 0x7F;
            const Set set = high ? right : low ? left : Set::Ascii;
            if (set == Set::Other)
                out += kReplacement;
            else if (high || low || byte == ' ' || byte == '\t' || byte == '\n')
                AppendLatin1(out, byte);
            continue;
        }
        // An escape sequence: intermediate bytes, then one final byte.
        std::size_t end = i + 1;
        while (end < bytes.size() && bytes[end] >= 0x20 && bytes[end] <= 0x2F) ++end;
        if (end >= bytes.size()) break;  // cut off: nothing more to show
        const std::string_view intermediates = bytes.substr(i + 1, end - i - 1);
        const char final = bytes[end];
        i = end + 1;
        if (intermediates == "%" && final == 'G') {
            // UTF-8 up to the sequence that ends it (or the end).
            const std::size_t stop = bytes.find("\x1B%@", i);
            out +=
                bytes.substr(i, stop == std::string_view::npos ? std::string_view::npos : stop - i);
            i = stop == std::string_view::npos ? bytes.size() : stop + 3;
        } else if (intermediates == "(") {  // a 94-character set into GL
            left = final == 'B' || final == 'J' ? Set::Ascii : Set::Other;
        } else if (intermediates == "-") {  // a 96-character set into GR
            right = final == 'A' ? Set::Latin1 : Set::Other;
        } else if (intermediates == ")" || intermediates == "$)") {
            right = Set::Other;
        } else if (intermediates == "$(" || intermediates == "$") {  // a multi-byte set into GL
            left = Set::Other;
        }
        // Directions and anything else change no set.
    }
    return out;
}

}  // namespace

std::string TitleUtf8(std::string_view bytes, TitleEncoding encoding) {
    switch (encoding) {
        case TitleEncoding::Utf8:
            return std::string(bytes);
        case TitleEncoding::Latin1: {
            std::string out;
            out.reserve(bytes.size());
            for (const char c : bytes) AppendLatin1(out, static_cast<unsigned char>(c));
            return out;
        }
        case TitleEncoding::CompoundText:
            return FromCompoundText(bytes);
    }
    return std::string(bytes);
}

}  // namespace kippwerk
