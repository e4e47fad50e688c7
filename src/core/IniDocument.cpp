#include "IniDocument.h"

namespace kippwerk {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    return true;
}

// The section name of a header line, or nothing for any other line.
std::optional<std::string_view> SectionName(std::string_view content) {
    content = Trim(content);
    if (content.empty() || content.front() != '[') return std::nullopt;
    content.remove_prefix(1);
    const std::size_t close = content.find(']');
    return Trim(content.substr(0, close));
}

struct KeyValue {
    std::string_view Key;
    std::string_view Value;
};

std::optional<KeyValue> ParseKeyLine(std::string_view content) {
    const std::string_view trimmed = Trim(content);
    if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '#') return std::nullopt;
    const std::size_t equals = trimmed.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    return KeyValue{Trim(trimmed.substr(0, equals)), Trim(trimmed.substr(equals + 1))};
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
        if (!name || !SameName(*name, section)) continue;
        std::size_t end = i + 1;
        while (end < Lines_.size() && !SectionName(Lines_[end].Content)) ++end;
        return Span{i, end};
    }
    return std::nullopt;
}

std::optional<std::size_t> IniDocument::FindKey(const Span& span, std::string_view key) const {
    for (std::size_t i = span.Header + 1; i < span.End; ++i) {
        const auto line = ParseKeyLine(Lines_[i].Content);
        if (line && SameName(line->Key, key)) return i;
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
        while (after > span->Header + 1 && Trim(Lines_[after - 1].Content).empty()) --after;
        if (Lines_[after - 1].Ending.empty()) Lines_[after - 1].Ending = ending;
        Lines_.insert(Lines_.begin() + static_cast<std::ptrdiff_t>(after), {content, ending});
        return;
    }
    if (!Lines_.empty() && Lines_.back().Ending.empty()) Lines_.back().Ending = ending;
    Lines_.push_back({"[" + std::string(section) + "]", ending});
    Lines_.push_back({std::move(content), ending});
}

std::string IniDocument::Text() const {
    std::string text;
    for (const Line& line : Lines_) text += line.Content + line.Ending;
    return text;
}

}  // namespace kippwerk
