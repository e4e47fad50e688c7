#include "OnTopCaptions.h"

#include <algorithm>
#include <map>
#include <optional>

namespace kippwerk {
namespace {

const std::string kEllipsis = "\u2026";
// A title cut around where it differs keeps this many characters of its start,
constexpr std::size_t kKeptStart = 16;
// and this many before the difference, so that the changed word reads whole.
constexpr std::size_t kBeforeDifference = 8;

// A title's characters, each as its UTF-8 bytes. Line breaks in a title would
// break the menu's line, so control characters become blanks.
using Characters = std::vector<std::string>;

Characters CharactersOf(const std::string& title) {
    Characters characters;
    for (const char c : title) {
        const bool continuation = (static_cast<unsigned char>(c) & 0xC0) == 0x80;
        if (continuation && !characters.empty())
            characters.back() += c;
        else
            characters.emplace_back(1, static_cast<unsigned char>(c) < 0x20 ? ' ' : c);
    }
    return characters;
}

std::string Joined(const Characters& characters, std::size_t from, std::size_t to) {
    std::string text;
    for (std::size_t i = from; i < std::min(to, characters.size()); ++i) text += characters[i];
    return text;
}

// The start, with "…" where the rest is left out.
std::string CutAtEnd(const Characters& title) {
    if (title.size() <= kMaxTitleInMenu) return Joined(title, 0, title.size());
    return Joined(title, 0, kMaxTitleInMenu - 1) + kEllipsis;
}

// The start, "…", and the part from shortly before `differsAt` on, as far as
// the room goes: for titles whose starts are alike.
std::string CutAround(const Characters& title, std::size_t differsAt) {
    if (title.size() <= kMaxTitleInMenu) return Joined(title, 0, title.size());
    const std::size_t room = kMaxTitleInMenu - kKeptStart - 1;
    // As near the end as the room allows, so that the end shows where it can.
    const std::size_t from = std::max(
        kKeptStart + 1, std::min(differsAt > kBeforeDifference ? differsAt - kBeforeDifference : 0,
                                 title.size() - room));
    const std::string start = Joined(title, 0, kKeptStart) + kEllipsis;
    if (title.size() - from <= room) return start + Joined(title, from, title.size());
    return start + Joined(title, from, from + room - 1) + kEllipsis;
}

std::size_t CommonStart(const Characters& a, const Characters& b) {
    return static_cast<std::size_t>(std::mismatch(a.begin(), a.end(), b.begin(), b.end()).first -
                                    a.begin());
}

}  // namespace

std::vector<std::string> OnTopCaptions(const std::vector<RuledWindow>& windows,
                                       const std::vector<bool>& ruled) {
    std::vector<Characters> titles;
    std::vector<std::string> cut;
    for (const RuledWindow& window : windows) {
        titles.push_back(CharactersOf(window.Title.empty() ? "(ohne Titel)" : window.Title));
        cut.push_back(CutAtEnd(titles.back()));
    }
    std::vector<std::string> captions;
    for (std::size_t i = 0; i < windows.size(); ++i) {
        // Where this title parts from the most alike of those that cut the same.
        std::optional<std::size_t> differsAt;
        for (std::size_t j = 0; j < windows.size(); ++j)
            if (cut[j] == cut[i] && windows[j].Program == windows[i].Program &&
                titles[j] != titles[i])
                differsAt = std::max(differsAt.value_or(0), CommonStart(titles[i], titles[j]));
        const std::string title = differsAt ? CutAround(titles[i], *differsAt) : cut[i];
        captions.push_back(title + " \u2013 " + windows[i].Program);
    }
    std::map<std::string, std::size_t> seen;
    for (std::size_t i = 0; i < captions.size(); ++i) {
        const std::size_t earlier = seen[captions[i]]++;
        if (earlier > 0) captions[i] += " (" + std::to_string(earlier + 1) + ")";
        if (i < ruled.size() && ruled[i]) captions[i] += " (per Regel)";
    }
    return captions;
}

}  // namespace kippwerk
