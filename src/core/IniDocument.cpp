#include "IniDocument.h"

#include "AsciiText.h"

namespace kippwerk {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The section name of a header line, or nothing for any other line.
std::optional<std::string_view> SectionName(std::string_view content) {
    content = TrimBlanks(content);
    if (content.empty() || content.front() != '[') return std::nullopt;
    content.remove_prefix(1);
    const std::size_t close = content.find(']');
    return TrimBlanks(content.substr(0, close));
}

struct KeyValue {
    std::string_view Key;
    std::string_view Value;
};

std::optional<KeyValue> ParseKeyLine(std::string_view content) {
    const std::string_view trimmed = TrimBlanks(content);
    if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '#') return std::nullopt;
    const std::size_t equals = trimmed.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    return KeyValue{TrimBlanks(trimmed.substr(0, equals)), TrimBlanks(trimmed.substr(equals + 1))};
}

}  // namespace

IniDocument::IniDocument(std::string_view text) {
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t newline = text.find('\n', start);
        if (newline == std::string_view::npos) {
            Lines_.push_back({std::string(text.substr(start)), ""});
            break;
        }
        std::string_view content = text.substr(start, newline - start);
        std::string ending = "\n";
        if (!content.empty() && content.back() == '\r') {
            content.remove_suffix(1);
            ending = "\r\n";
        }
        Lines_.push_back({std::string(content), ending});
        start = newline + 1;
    }
}

std::optional<IniDocument::Span> IniDocument::FindSection(std::string_view section) const {
    for (std::size_t i = 0; i < Lines_.size(); ++i) {
        std::string_view content = Lines_[i].Content;
        if (i == 0 && content.starts_with(kByteOrderMark)) content.remove_prefix(3);
        const auto name = SectionName(content);
        if (!name || !SameNameIgnoringCase(*name, section)) continue;
        std::size_t end = i + 1;
        while (end < Lines_.size() && !SectionName(Lines_[end].Content)) ++end;
        return Span{i, end};
    }
    return std::nullopt;
}

std::optional<std::size_t> IniDocument::FindKey(const Span& span, std::string_view key) const {
    for (std::size_t i = span.Header + 1; i < span.End; ++i) {
        const auto line = ParseKeyLine(Lines_[i].Content);
        if (line && SameNameIgnoringCase(line->Key, key)) return i;
    }
    return std::nullopt;
}

std::optional<std::string> IniDocument::Get(std::string_view section, std::string_view key) const {
    const auto span = FindSection(section);
    if (!span) return std::nullopt;
    const auto index = FindKey(*span, key);
    if (!index) return std::nullopt;
    return std::string(ParseKeyLine(Lines_[*index].Content)->Value);
}

void IniDocument::GiveEnding(Line& line, const std::string& ending) {
    if (!line.Ending.empty()) return;
    // A last line that ends in a carriage return would otherwise lose it to a
    // CRLF ending and read differently ("[General\r" would become a header).
    line.Ending = line.Content.ends_with('\r') ? "\r\n" : ending;
}

std::string IniDocument::NewLineEnding() const {
    for (const Line& line : Lines_)
        if (!line.Ending.empty()) return line.Ending;
    return "\n";
}

void IniDocument::Set(std::string_view section, std::string_view key, std::string_view value) {
    std::string content = std::string(key) + "=" + std::string(value);
    const std::string ending = NewLineEnding();
    const auto span = FindSection(section);
    if (span) {
        if (const auto index = FindKey(*span, key)) {
            Lines_[*index].Content = std::move(content);
            return;
        }
        // After the section's last non-blank line, so that blank lines before the
        // next section stay where they are.
        std::size_t after = span->End;
        while (after > span->Header + 1 && TrimBlanks(Lines_[after - 1].Content).empty()) --after;
        GiveEnding(Lines_[after - 1], ending);
        Lines_.insert(Lines_.begin() + static_cast<std::ptrdiff_t>(after), {content, ending});
        return;
    }
    if (!Lines_.empty()) GiveEnding(Lines_.back(), ending);
    Lines_.push_back({"[" + std::string(section) + "]", ending});
    Lines_.push_back({std::move(content), ending});
}

std::string IniDocument::Text() const {
    std::size_t size = 0;
    for (const Line& line : Lines_) size += line.Content.size() + line.Ending.size();
    std::string text;
    text.reserve(size);
    for (const Line& line : Lines_) {
        text += line.Content;
        text += line.Ending;
    }
    return text;
}

}  // namespace kippwerk
