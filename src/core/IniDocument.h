#pragma once
// An INI text that can be edited without disturbing it: every line that is not
// written keeps its bytes, line ending included.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kippwerk {

class IniDocument {
  public:
    // Accepts LF and CRLF, blanks around "=" and names, ";" and "#" comments,
    // a UTF-8 byte-order mark; names match without regard to ASCII letter case.
    explicit IniDocument(std::string_view text);

    // The first section of that name, its first key of that name; the value
    // without surrounding blanks.
    std::optional<std::string> Get(std::string_view section, std::string_view key) const;

    // Changes the key's line in place, or adds the key at the end of its section,
    // or adds the section at the end of the text.
    void Set(std::string_view section, std::string_view key, std::string_view value);

    std::string Text() const;

  private:
    struct Line {
        std::string Content;  // without its ending
        std::string Ending;   // "\r\n", "\n" or "" for a last line without one
    };
    struct Span {
        std::size_t Header;  // index of the section's header line
        std::size_t End;     // one past its last line
    };
    std::optional<Span> FindSection(std::string_view section) const;
    std::optional<std::size_t> FindKey(const Span& span, std::string_view key) const;
    std::string NewLineEnding() const;
    static void GiveEnding(Line& line, const std::string& ending);

    std::vector<Line> Lines_;
};

}  // namespace kippwerk
