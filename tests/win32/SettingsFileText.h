#pragma once
// The settings file as the checks read it back: its encoding, its text and
// its keys, found the way the profile functions find them.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace e2e {

// "utf-16le", "utf-16le-without-mark", "utf-8-bom" or "plain": the form a save keeps.
std::string Encoding(const std::string& bytes);
// The text of a settings file: UTF-16 decoded to UTF-8, a byte-order mark dropped.
std::string FileText(const std::string& bytes);
// The lines of a text, split at CR or LF, each cut at a NUL and trimmed of blanks;
// blank lines are left out.
std::vector<std::string> Lines(const std::string& text);

// The value of a key in the first section of that name, from the first line
// of that key; names match in any letter case. Nothing when either is missing.
std::optional<std::string> IniValue(const std::string& text, std::string_view section,
                                    std::string_view key);

// Sound, Aktiv and Autostart of the "General" section; empty for a missing key.
struct Stored {
    std::string Sound, Aktiv, Autostart;
    bool operator==(const Stored&) const = default;
};
Stored ReadStored(const std::string& text);
std::string Describe(const Stored& stored);

// Every line but the first "General" header and the first of each of the three
// keys below it: what a save must leave as it was.
std::vector<std::string> OtherLines(const std::string& text);

}  // namespace e2e
