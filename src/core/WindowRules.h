#pragma once
// The programs kept on top by rule, as the settings file holds them: a section
// of its own, one line per rule, "Regel<n>=<Programm>" or
// "Regel<n>=<Programm> | <Titelmuster>". A line that cannot be read is left in
// the file as it is and counted, never applied.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "IniFile.h"
#include "WriteResult.h"

namespace kippwerk {

inline constexpr const char* kRulesSection = "Immer im Vordergrund";

// How program names compare: the key a name is filed under. X11's window
// classes compare exactly (no key: the name itself); Windows' file names
// without regard to letter case, in every script, by the platform's own rule.
using ProgramNameKey = std::function<std::string(std::string_view)>;

struct WindowRule {
    std::string Program;
    // Empty: every title. "*" stands for any text, "?" for one character.
    std::string TitlePattern;
    bool operator==(const WindowRule&) const = default;
};

// The value of a rule's line; every rule written reads back the same.
std::string FormatRuleValue(const WindowRule& rule);
// Nothing for a value that is not a rule (no program, a broken escape).
std::optional<WindowRule> ParseRuleValue(std::string_view value);

// The whole title against a pattern of "*" and "?"; characters are UTF-8 ones.
bool TitleMatches(std::string_view pattern, std::string_view title);

class TWindowRules {
  public:
    explicit TWindowRules(ProgramNameKey key = {}) : Key_(std::move(key)) {}

    // Replaces the rules with the file's; one pass over the section.
    void Load(TIniFile& iniFile);
    // The section's lines that could not be read, as written.
    const std::vector<std::string>& UnreadableLines() const { return Unreadable_; }
    std::size_t Count() const { return Count_; }
    // The same rules and unreadable lines under the same keys: a file read
    // again after this program's own save.
    bool SameAs(const TWindowRules& other) const {
        return ByProgram_ == other.ByProgram_ && Unreadable_ == other.Unreadable_;
    }

    // A rule for every window of the program: the one the menu's item owns.
    bool HasProgramRule(std::string_view program) const;
    bool Matches(std::string_view program, std::string_view title) const;
    // The same program under this list's rule for letter case.
    bool SameProgram(std::string_view a, std::string_view b) const {
        return IndexOf(a) == IndexOf(b);
    }

    // Both read the file as it is now first, so that lines written by hand
    // meanwhile are neither overwritten nor lost.
    // A rule for every window of the program, written at once, under a number
    // no line of the file has. The rule holds for this run even when the file
    // refuses it; the result tells.
    WriteResult Add(TIniFile& iniFile, const std::string& program);
    // The program's rules for every window out of the file at once; a rule
    // with a title pattern stays.
    WriteResult Remove(TIniFile& iniFile, std::string_view program);

  private:
    struct Entry {
        std::string Key;
        WindowRule Rule;
        bool operator==(const Entry&) const = default;
    };
    std::string IndexOf(std::string_view program) const;

    ProgramNameKey Key_;
    std::unordered_map<std::string, std::vector<Entry>> ByProgram_;
    std::vector<std::string> Unreadable_;
    std::size_t Count_ = 0;
    // The number after the highest "Regel" key in the section.
    std::size_t NextNumber_ = 1;
};

}  // namespace kippwerk
