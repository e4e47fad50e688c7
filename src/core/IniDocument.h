#pragma once
// An INI text that can be edited without disturbing it: every line that is not
// written keeps its bytes, line ending included. The text is kept whole and
// searched line by line, so that a file of many megabytes costs one copy.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kippwerk {

class IniDocument {
  public:
    // Accepts LF and CRLF, blanks around "=" and names, ";" and "#" comments,
    // a UTF-8 byte-order mark; names match without regard to ASCII letter case.
    explicit IniDocument(std::string text) : Text_(std::move(text)) {}
    explicit IniDocument(std::string_view text) : Text_(text) {}
    explicit IniDocument(const char* text) : Text_(text) {}

    // The first section of that name, its first key of that name; the value
    // without surrounding blanks.
    std::optional<std::string> Get(std::string_view section, std::string_view key) const;

    // Changes the key's line in place, or adds the key at the end of its section,
    // or adds the section at the end of the text.
    void Set(std::string_view section, std::string_view key, std::string_view value);

    // Every line of the first section of that name that is neither blank nor a
    // comment, as written but without surrounding blanks; in file order.
    std::vector<std::string> SectionLines(std::string_view section) const;

    // Takes the key's first line out of its section; nothing when there is none.
    void Remove(std::string_view section, std::string_view key);

    // The line ending that Set gives a text without any line ending yet
    // ("\n" unless told: Windows files take "\r\n").
    void SetNewLineWhenNone(std::string_view ending) { EndingWhenNone_ = ending; }

    const std::string& Text() const { return Text_; }
    // The text handed over, without a copy; the document is empty afterwards.
    std::string TakeText() && {
        Found_.reset();
        return std::move(Text_);
    }

  private:
    // One line: where it starts, where its content ends (before "\r\n" or "\n")
    // and where the next line starts.
    struct Line {
        std::size_t Begin;
        std::size_t ContentEnd;
        std::size_t End;
    };
    struct Span {
        Line Header;
        std::size_t End;  // where the line after the section's last line starts
    };
    std::optional<Line> LineAt(std::size_t begin) const;
    std::string_view Content(const Line& line) const;
    // The first header line that starts at or after `from`, itself a line start.
    std::optional<Line> NextHeader(std::size_t from) const;
    std::optional<Span> FindSection(std::string_view section) const;
    std::optional<Line> FindKey(const Span& span, std::string_view key) const;
    std::string NewLineEnding() const;

    std::string Text_;
    std::string EndingWhenNone_ = "\n";
    // The section found last, kept for the next lookup: a start looks up several
    // keys of one section, and a large file is then searched once.
    struct FoundSection {
        std::string Name;
        Span Where;
    };
    mutable std::optional<FoundSection> Found_;
};

}  // namespace kippwerk
