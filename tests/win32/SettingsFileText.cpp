/*
 * Reads the bytes of a settings file back into values that can be compared. FileText takes the
 * form found by Encoding and yields UTF-8, which Lines cuts into trimmed, non-blank lines.
 * FindSection indexes those lines, so its indexes hold only for the vector it was given. IniValue
 * and ReadStored use that index to pick out values, and OtherLines uses it to pick out what
 * remains. No state is kept between calls: each lookup splits the text again.
 */
#include "SettingsFileText.h"

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <map>

namespace e2e {

std::string Encoding(const std::string& bytes) {
    if (bytes.rfind("\xFF\xFE", 0) == 0) return "utf-16le";
    // Without a mark, a text such as "[G" in UTF-16LE is the bytes '[', 0, 'G', 0, so zeros at 1
    // and 3 tell it from plain text. An odd size rules UTF-16 out.
    if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) return "utf-8-bom";
    // The settings files of the cases start with ASCII.
    if (bytes.size() >= 4 && bytes.size() % 2 == 0 && bytes[0] != '\0' && bytes[1] == '\0' &&
        bytes[3] == '\0')
        return "utf-16le-without-mark";
    return "plain";
}

std::string FileText(const std::string& bytes) {
    const std::string encoding = Encoding(bytes);
    if (encoding == "utf-8-bom") return bytes.substr(3);
    if (encoding == "plain") return bytes;
    const std::size_t mark = encoding == "utf-16le" ? 2 : 0;
    std::wstring wide((bytes.size() - mark) / 2, L'\0');
    // Copied as bytes, because the data behind the mark need not be aligned for wchar_t. The
    // division above drops an odd last byte.
    std::copy_n(bytes.data() + mark, wide.size() * 2, reinterpret_cast<char*>(wide.data()));
    const int size = static_cast<int>(wide.size());
    // The first call only measures. As the size is passed explicitly, no terminating NUL is
    // counted, and a file of nothing but the mark gives an empty text.
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, text.data(), length, nullptr, nullptr);
    return text;
}

namespace {

std::string Trim(std::string text) {
    const auto blank = [](unsigned char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.back())) text.pop_back();
    std::size_t start = 0;
    while (start < text.size() && blank(text[start])) ++start;
    return text.substr(start);
}

std::string Lower(std::string_view text) {
    std::string lower(text);
    // Through unsigned char, since tolower is undefined for the negative values that UTF-8 bytes
    // can have as char.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

bool IsHeader(const std::string& line) {
    return !line.empty() && line.front() == '[' && line.find(']') != std::string::npos;
}

// The lower-case name of a section header line, or "" for any other line.
std::string SectionName(const std::string& line) {
    if (!IsHeader(line)) return "";
    // Taken up to the last ']', so "[ General ] x" gives "general" and "[a]b]" gives "a]b".
    return Lower(Trim(line.substr(1, line.rfind(']') - 1)));
}

// Where a section's keys are: the index of its header line and, for each
// lower-case key name, the index of its first line.
struct SectionLines {
    std::size_t Header;
    std::map<std::string, std::size_t> FirstLineOfKey;
};

std::optional<SectionLines> FindSection(const std::vector<std::string>& lines,
                                        std::string_view section) {
    const std::string wanted = Lower(section);
    std::size_t header = 0;
    while (header < lines.size() && SectionName(lines[header]) != wanted) ++header;
    if (header == lines.size()) return std::nullopt;
    SectionLines found{header, {}};
    // The next header ends the section, even one of the same name.
    for (std::size_t i = header + 1; i < lines.size() && !IsHeader(lines[i]); ++i) {
        const auto equals = lines[i].find('=');
        if (equals != std::string::npos)
            found.FirstLineOfKey.emplace(Lower(Trim(lines[i].substr(0, equals))), i);
    }
    return found;
}

// Needs a line with '='. The first one splits it, so "a=b=c" gives "b=c".
std::string ValueOf(const std::string& line) {
    return Trim(line.substr(line.find('=') + 1));
}

// In lower case, because OtherLines looks them up directly among the lowered key names.
const char* const kStoredKeys[] = {"sound", "aktiv", "autostart"};

}  // namespace

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        auto end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        // Steps over one character, so CR LF leaves an empty line between the two, which is
        // dropped below.
        start = end + 1;
        if (const auto nul = line.find('\0'); nul != std::string::npos) line.resize(nul);
        line = Trim(line);
        if (!line.empty()) lines.push_back(line);
    }
    return lines;
}

std::optional<std::string> IniValue(const std::string& text, std::string_view section,
                                    std::string_view key) {
    const auto lines = Lines(text);
    const auto found = FindSection(lines, section);
    if (!found) return std::nullopt;
    const auto line = found->FirstLineOfKey.find(Lower(key));
    if (line == found->FirstLineOfKey.end()) return std::nullopt;
    return ValueOf(lines[line->second]);
}

Stored ReadStored(const std::string& text) {
    // A missing key and a key with an empty value both come out as "".
    const auto value = [&](const char* key) { return IniValue(text, "General", key).value_or(""); };
    return {value("Sound"), value("Aktiv"), value("Autostart")};
}

std::string Describe(const Stored& stored) {
    return "Sound=" + stored.Sound + " Aktiv=" + stored.Aktiv + " Autostart=" + stored.Autostart;
}

// A repeated key or a second "General" section stays in the result, in file order. Changes to
// blank lines or line ends do not show.
std::vector<std::string> OtherLines(const std::string& text) {
    const auto lines = Lines(text);
    std::vector<bool> ours(lines.size(), false);
    if (const auto found = FindSection(lines, "General")) {
        ours[found->Header] = true;
        for (const char* key : kStoredKeys)
            if (const auto line = found->FirstLineOfKey.find(key);
                line != found->FirstLineOfKey.end())
                ours[line->second] = true;
    }
    std::vector<std::string> others;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (!ours[i]) others.push_back(lines[i]);
    return others;
}

}  // namespace e2e
