/*
 * Reads, matches and edits the rules of one settings section. Load turns each line into a key and
 * a rule, files the rule under the program's comparison key and sets aside what it cannot read;
 * HasProgramRule and Matches then look only at the entries of one program. Add and Remove call
 * Load first, change the list in memory and then write to the file, so the list and the file may
 * differ after a failed write. Escaped and SplitValue are counterparts and must change together,
 * or written rules no longer read back the same.
 */
#include "WindowRules.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <unordered_set>

#include "AsciiText.h"

namespace kippwerk {

namespace {

constexpr std::string_view kKeyPrefix = "Regel";
constexpr char kSeparator = '|';

// Escapes what the line could not hold as it is: the escape and the separator,
// control characters, and blanks at either end (the file's reader trims them).
std::string Escaped(std::string_view text) {
    static constexpr std::string_view kHex = "0123456789ABCDEF";
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        const bool edgeBlank = IsBlank(text[i]) && (i == 0 || i + 1 == text.size());
        if (c == '\\' || c == kSeparator) {
            out += '\\';
            out += text[i];
        } else if (c < 0x20 || c == 0x7F || edgeBlank) {
            // Always two hex digits, as SplitValue expects: a tab, code 9, becomes "\x09".
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        } else {
            out += text[i];
        }
    }
    return out;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = LowerAscii(c);
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The parts of a value split at its unescaped separators, each unescaped and
// without the unescaped blanks around it; nothing for a broken escape.
std::optional<std::vector<std::string>> SplitValue(std::string_view value) {
    std::vector<std::string> parts;
    std::string part;
    std::vector<bool> escaped;  // for each byte of the part
    const auto finish = [&] {
        // Only blanks that stood in the value as they are get trimmed. One that came from an
        // escape belongs to the text, which is how a blank at either end survives writing and
        // reading.
        std::size_t begin = 0, end = part.size();
        while (begin < end && IsBlank(part[begin]) && !escaped[begin]) ++begin;
        while (end > begin && IsBlank(part[end - 1]) && !escaped[end - 1]) --end;
        parts.push_back(part.substr(begin, end - begin));
        part.clear();
        escaped.clear();
    };
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        // A separator seen here is a bare one, as the branches below consume the escaped ones:
        // "a\|b | c" gives the parts "a|b" and "c".
        if (c == kSeparator) {
            finish();
        } else if (c != '\\') {
            part += c;
            escaped.push_back(false);
        } else if (i + 1 < value.size() && (value[i + 1] == '\\' || value[i + 1] == kSeparator)) {
            part += value[++i];
            escaped.push_back(true);
        } else if (i + 3 < value.size() && value[i + 1] == 'x' && HexDigit(value[i + 2]) >= 0 &&
                   HexDigit(value[i + 3]) >= 0) {
            // "\x41" gives 4 * 16 + 1 = 65, the letter "A". The result may be any byte, also a
            // separator, and is taken as text.
            part += static_cast<char>(HexDigit(value[i + 2]) * 16 + HexDigit(value[i + 3]));
            escaped.push_back(true);
            // Three steps here and one by the loop pass the four characters of the escape.
            i += 3;
        } else {
            return std::nullopt;
        }
    }
    // The last part has no separator after it. An empty value therefore still gives one empty
    // part, and ParseRuleValue may read the first part without asking for the size.
    finish();
    return parts;
}

// The number of a "Regel<n>" key; nothing for any other key.
std::optional<std::size_t> RuleNumber(std::string_view key) {
    if (key.size() <= kKeyPrefix.size() ||
        !SameNameIgnoringCase(key.substr(0, kKeyPrefix.size()), kKeyPrefix))
        return std::nullopt;
    const std::string_view digits = key.substr(kKeyPrefix.size());
    std::size_t number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    // The number must reach to the end of the key: "Regel12" gives 12, while "Regel1a" and a
    // number too large for the type give nothing.
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return number;
}

std::string LowerAsciiText(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) c = LowerAscii(c);
    return lower;
}

// One UTF-8 character's length from its first byte; a stray byte counts alone.
std::size_t CharacterLength(std::string_view text, std::size_t at) {
    std::size_t length = 1;
    while (at + length < text.size() &&
           (static_cast<unsigned char>(text[at + length]) & 0xC0) == 0x80)
        ++length;
    return length;
}

}  // namespace

std::string FormatRuleValue(const WindowRule& rule) {
    std::string value = Escaped(rule.Program);
    // The blanks around the separator are for the reader's eye; SplitValue trims them again.
    if (!rule.TitlePattern.empty()) value += " | " + Escaped(rule.TitlePattern);
    return value;
}

std::optional<WindowRule> ParseRuleValue(std::string_view value) {
    const auto parts = SplitValue(TrimBlanks(value));
    // "a | b | c" has a part too many and is refused, whereas "a |" is a rule with an empty
    // pattern, for every title.
    if (!parts || parts->size() > 2 || (*parts)[0].empty()) return std::nullopt;
    return WindowRule{(*parts)[0], parts->size() == 2 ? (*parts)[1] : std::string()};
}

bool TitleMatches(std::string_view pattern, std::string_view title) {
    // The greedy walk with one step back to the last "*": linear for patterns
    // without "*", and never worse than pattern times title.
    std::size_t p = 0, t = 0;
    std::optional<std::size_t> starP, starT;
    while (t < title.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            // Remembers the place after the "*" and where its text ends in the title. The "*"
            // starts out standing for nothing, and a later "*" replaces an earlier one as the
            // place to return to.
            starP = ++p;
            starT = t;
            continue;
        }
        if (p < pattern.size() && pattern[p] == '?') {
            ++p;
            t += CharacterLength(title, t);
            continue;
        }
        if (p < pattern.size()) {
            const std::size_t length = CharacterLength(pattern, p);
            // The second check compares whole characters: an incomplete sequence in the pattern
            // must not match the first bytes of a longer character in the title.
            if (title.substr(t, length) == pattern.substr(p, length) &&
                CharacterLength(title, t) == length) {
                p += length;
                t += length;
                continue;
            }
        }
        // On a mismatch, or when the pattern ends before the title, the last "*" takes one more
        // character and the walk resumes behind it. For "*ab" and "aab", "b" fails against the
        // second "a"; the "*" then takes the first "a" and "ab" matches the rest.
        if (!starP) return false;
        p = *starP;
        *starT += CharacterLength(title, *starT);
        t = *starT;
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    // Once the title is used up, only stars may be left, since they can stand for nothing.
    return p == pattern.size();
}

std::string TWindowRules::IndexOf(std::string_view program) const {
    // Filing and looking up both go through here; a name used directly as a map key would miss its
    // rules wherever Key_ changes names.
    return Key_ ? Key_(program) : std::string(program);
}

void TWindowRules::Load(TIniFile& iniFile) {
    ByProgram_.clear();
    Unreadable_.clear();
    Count_ = 0;
    NextNumber_ = 1;
    std::unordered_set<std::string> keys;
    for (const std::string& line : iniFile.ReadSection(kRulesSection)) {
        const std::size_t equals = line.find('=');
        const std::string_view key =
            TrimBlanks(std::string_view(line).substr(0, std::min(equals, line.size())));
        const auto number = RuleNumber(key);
        // Raised even by lines that turn out unreadable or repeated, as their keys are taken too.
        // "Regel2" and "Regel7" lead to 8; gaps are not filled.
        if (number && *number >= NextNumber_) NextNumber_ = *number + 1;
        // A repeated key is not a rule of its own: the file's reader and its
        // writer know only the first line of a key.
        const bool repeated = number && !keys.insert(LowerAsciiText(key)).second;
        const auto rule = equals == std::string::npos || !number || repeated
                              ? std::nullopt
                              : ParseRuleValue(std::string_view(line).substr(equals + 1));
        if (!rule) {
            Unreadable_.push_back(line);
            continue;
        }
        // The key keeps the spelling of the file, since Remove names the line by it.
        ByProgram_[IndexOf(rule->Program)].push_back({std::string(key), *rule});
        ++Count_;
    }
}

bool TWindowRules::HasProgramRule(std::string_view program) const {
    const auto found = ByProgram_.find(IndexOf(program));
    return found != ByProgram_.end() && std::ranges::any_of(found->second, [](const Entry& entry) {
               return entry.Rule.TitlePattern.empty();
           });
}

bool TWindowRules::Matches(std::string_view program, std::string_view title) const {
    const auto found = ByProgram_.find(IndexOf(program));
    if (found == ByProgram_.end()) return false;
    // An empty pattern is tested first because TitleMatches would let it match only an empty
    // title.
    for (const Entry& entry : found->second)
        if (entry.Rule.TitlePattern.empty() || TitleMatches(entry.Rule.TitlePattern, title))
            return true;
    return false;
}

WriteResult TWindowRules::Add(TIniFile& iniFile, const std::string& program) {
    Load(iniFile);
    // An existing rule counts as success and the file is not written. A rule with a title pattern
    // does not count, so the program can still get one for all its windows.
    if (HasProgramRule(program)) return WriteResult::Written;
    const std::string key = std::string(kKeyPrefix) + std::to_string(NextNumber_++);
    const WindowRule rule{program, {}};
    ByProgram_[IndexOf(program)].push_back({key, rule});
    ++Count_;
    const std::string value = FormatRuleValue(rule);
    try {
        iniFile.WriteString(kRulesSection, key, value);
        return WriteResult::Written;
    } catch (const EIniFileException& error) {
        // An exception means that the write failed, so a reason of Written must not reach the
        // caller as success.
        return error.Why == WriteResult::Written ? WriteResult::Failed : error.Why;
    }
}

WriteResult TWindowRules::Remove(TIniFile& iniFile, std::string_view program) {
    Load(iniFile);
    const auto found = ByProgram_.find(IndexOf(program));
    if (found == ByProgram_.end()) return WriteResult::Written;
    // The keys are kept here: the writes point into them, and their entries go.
    std::vector<std::string> keys;
    std::erase_if(found->second, [&keys](Entry& entry) {
        if (!entry.Rule.TitlePattern.empty()) return false;
        keys.push_back(std::move(entry.Key));
        return true;
    });
    Count_ -= keys.size();
    // An empty list must not stay behind: SameAs compares the maps, and a fresh Load creates no
    // entry for a program without rules.
    if (found->second.empty()) ByProgram_.erase(found);
    if (keys.empty()) return WriteResult::Written;
    // The removals go out in a single call, and the entries have already left the list: after a
    // failure they are gone for this run but may still be in the file.
    std::vector<ProfileWrite> writes;
    for (const std::string& key : keys) writes.push_back({kRulesSection, key, {}, true});
    try {
        iniFile.WriteStrings(writes);
        return WriteResult::Written;
    } catch (const EIniFileException& error) {
        return error.Why == WriteResult::Written ? WriteResult::Failed : error.Why;
    }
}

}  // namespace kippwerk
