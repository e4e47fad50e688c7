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

std::optional<IniDocument::Line> IniDocument::LineAt(std::size_t begin) const {
    if (begin >= Text_.size()) return std::nullopt;
    const std::size_t newline = Text_.find('\n', begin);
    if (newline == std::string::npos) return Line{begin, Text_.size(), Text_.size()};
    // A carriage return counts as part of the ending only right before the line feed.
    const bool crlf = newline > begin && Text_[newline - 1] == '\r';
    return Line{begin, crlf ? newline - 1 : newline, newline + 1};
}

std::string_view IniDocument::Content(const Line& line) const {
    return std::string_view(Text_).substr(line.Begin, line.ContentEnd - line.Begin);
}

std::optional<IniDocument::Line> IniDocument::NextHeader(std::size_t from) const {
    // Only a "[" that opens a line after blanks can start a header: in a large
    // file that leaps over most lines at once.
    for (std::size_t bracket = Text_.find('[', from); bracket != std::string::npos;
         bracket = Text_.find('[', bracket + 1)) {
        std::size_t begin = bracket;
        while (begin > from && IsBlank(Text_[begin - 1])) --begin;
        if (begin == 0 || Text_[begin - 1] == '\n') return LineAt(begin);
        if (from == 0 && begin == kByteOrderMark.size() && Text_.starts_with(kByteOrderMark))
            return LineAt(0);
    }
    return std::nullopt;
}

std::optional<IniDocument::Span> IniDocument::FindSection(std::string_view section) const {
    if (Found_ && SameNameIgnoringCase(Found_->Name, section)) return Found_->Where;
    for (auto header = NextHeader(0); header; header = NextHeader(header->End)) {
        std::string_view content = Content(*header);
        if (header->Begin == 0 && content.starts_with(kByteOrderMark)) content.remove_prefix(3);
        const auto name = SectionName(content);
        if (!name || !SameNameIgnoringCase(*name, section)) continue;
        const auto next = NextHeader(header->End);
        const Span span{*header, next ? next->Begin : Text_.size()};
        Found_ = FoundSection{std::string(section), span};
        return span;
    }
    return std::nullopt;
}

std::optional<IniDocument::Line> IniDocument::FindKey(const Span& span,
                                                      std::string_view key) const {
    for (auto line = LineAt(span.Header.End); line && line->Begin < span.End;
         line = LineAt(line->End)) {
        const auto keyValue = ParseKeyLine(Content(*line));
        if (keyValue && SameNameIgnoringCase(keyValue->Key, key)) return line;
    }
    return std::nullopt;
}

std::optional<std::string> IniDocument::Get(std::string_view section, std::string_view key) const {
    const auto span = FindSection(section);
    if (!span) return std::nullopt;
    const auto line = FindKey(*span, key);
    if (!line) return std::nullopt;
    return std::string(ParseKeyLine(Content(*line))->Value);
}

std::string IniDocument::NewLineEnding() const {
    const auto first = LineAt(0);
    if (!first || first->End == first->ContentEnd) return EndingWhenNone_;
    return first->End - first->ContentEnd == 2 ? "\r\n" : "\n";
}

void IniDocument::Set(std::string_view section, std::string_view key, std::string_view value) {
    const std::string content = std::string(key) + "=" + std::string(value);
    const std::string ending = NewLineEnding();
    // A last line without an ending gets one before anything follows it. One that
    // ends in a carriage return keeps it: a lone LF would make the two one CRLF,
    // and the line would read differently ("[General\r" would become a header).
    const auto endingAfter = [&](const Line& line) {
        if (line.End != Text_.size() || Text_.empty() || Text_.back() == '\n') return std::string();
        return Text_.back() == '\r' ? std::string("\r\n") : ending;
    };

    const auto span = FindSection(section);
    if (span) {
        if (const auto line = FindKey(*span, key)) {
            Text_.replace(line->Begin, line->ContentEnd - line->Begin, content);
            // Everything after the header moved by the change in length.
            Found_->Where.End = span->End + content.size() - (line->ContentEnd - line->Begin);
            return;
        }
        // After the section's last non-blank line, so that blank lines before the
        // next section stay where they are.
        Line last = span->Header;
        for (auto line = LineAt(span->Header.End); line && line->Begin < span->End;
             line = LineAt(line->End))
            if (!TrimBlanks(Content(*line)).empty()) last = *line;
        const std::string inserted = endingAfter(last) + content + ending;
        Text_.insert(last.End, inserted);
        // The header itself may have just got its ending.
        Found_->Where = Span{*LineAt(span->Header.Begin), span->End + inserted.size()};
        return;
    }
    Found_.reset();
    std::string added;
    if (!Text_.empty()) added = endingAfter(Line{Text_.size(), Text_.size(), Text_.size()});
    Text_ += added + "[" + std::string(section) + "]" + ending + content + ending;
}

std::vector<std::string> IniDocument::SectionLines(std::string_view section) const {
    std::vector<std::string> lines;
    const auto span = FindSection(section);
    if (!span) return lines;
    for (auto line = LineAt(span->Header.End); line && line->Begin < span->End;
         line = LineAt(line->End)) {
        const std::string_view content = TrimBlanks(Content(*line));
        if (content.empty() || content.front() == ';' || content.front() == '#') continue;
        lines.emplace_back(content);
    }
    return lines;
}

void IniDocument::Remove(std::string_view section, std::string_view key) {
    const auto span = FindSection(section);
    if (!span) return;
    const auto line = FindKey(*span, key);
    if (!line) return;
    Text_.erase(line->Begin, line->End - line->Begin);
    Found_->Where.End = span->End - (line->End - line->Begin);
}

}  // namespace kippwerk
