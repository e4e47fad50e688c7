/*
 * Builds the tooltip line by line and shares a fixed number of characters among the lines. The
 * unreadable hotkey value and a single unreadable rule are the parts that shrink: TrayHint
 * measures the other lines first and passes the remaining room to the two line builders. Lengths
 * are counted in UTF-8 characters, not bytes, and a final cut enforces the limit whatever the
 * parts add up to.
 */
#include "TrayHint.h"

namespace kippwerk {

namespace {

std::size_t CountCharacters(const std::string& text) {
    std::size_t characters = 0;
    // Bytes of the form 10xxxxxx continue a character and add nothing: "ü" is the two bytes C3 BC
    // and counts once.
    for (unsigned char c : text) characters += (c & 0xC0) != 0x80;
    return characters;
}

// A value from a file may hold anything; control characters would break the tooltip's lines.
std::string Printable(const std::string& text) {
    std::string printable = text;
    for (char& c : printable)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    return printable;
}

std::string UnreadableLine(const std::string& value, const std::string& combination,
                           std::size_t room) {
    const std::string tail = " nicht lesbar, es gilt " + combination;
    const std::string open = "HotKey \u201E";
    const std::string close = "\u201C";
    const std::size_t frame = CountCharacters(open + close + tail);
    const std::string shown = Printable(value);
    if (frame + CountCharacters(shown) <= room) return open + shown + close + tail;
    // One character and the ellipsis are the least worth showing. With "Ctrl+T" in force the frame
    // takes 38 characters, so a room of 50 leaves 50 - 38 - 1 = 11 characters of a long value
    // before the ellipsis.
    if (frame + 2 <= room)
        return open + CutToCharacters(shown, room - frame - 1) + "\u2026" + close + tail;
    // The value is dropped, but the combination stays; this line may be longer than `room`.
    return "HotKey" + tail;
}

// One line for the rule lines that could not be read: the line itself when
// there is one, shortened to the room there is.
std::string UnreadableRulesLine(const std::vector<std::string>& lines, std::size_t room) {
    const std::string tail = " nicht lesbar, übersprungen";
    // Several lines give only their number, whatever the room. The code below needs at least one
    // line, which TrayHint checks before it calls.
    if (lines.size() > 1) return std::to_string(lines.size()) + " Regeln" + tail;
    const std::string open = "Regel \u201E";
    const std::string close = "\u201C";
    const std::size_t frame = CountCharacters(open + close + tail);
    const std::string shown = Printable(lines.front());
    if (frame + CountCharacters(shown) <= room) return open + shown + close + tail;
    if (frame + 2 <= room)
        return open + CutToCharacters(shown, room - frame - 1) + "\u2026" + close + tail;
    return "Regel" + tail;
}

}  // namespace

std::string CutToCharacters(const std::string& text, std::size_t count) {
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;  // continuation byte
        // The cut falls where the first surplus character begins: "aüb" cut to 2 gives the three
        // bytes of "aü".
        if (++characters > count) return text.substr(0, i);
    }
    return text;
}

std::string TrayHint(const TrayHintState& state) {
    std::string hint = state.Title + (state.Active ? " - Aktiv" : " - Inaktiv");
    if (state.WayNotice) hint += "\n" + Printable(*state.WayNotice);
    if (state.UnreadableSettingsFile)
        hint += "\n" + Printable(*state.UnreadableSettingsFile) +
                " nicht lesbar, es gelten die Voreinstellungen";
    const std::string takenLine =
        state.HotKeyTaken ? "\n" + state.Combination + " ist bereits belegt" : std::string();
    // The rules' line is short unless it names a line; it goes last and gets the room left.
    const std::string rulesLine = state.UnreadableRules.empty()
                                      ? std::string()
                                      : "\n" + UnreadableRulesLine(state.UnreadableRules, 0);
    // The lines that follow are counted before they are appended, a single rule in its shortest
    // form (room 0), so that the value cannot push them out.
    if (state.UnreadableValue) {
        const std::size_t used =
            CountCharacters(hint + takenLine + rulesLine) + 1;  // and its line break
        const std::size_t room = used < kMaxHintLength ? kMaxHintLength - used : 0;
        hint += "\n" + UnreadableLine(*state.UnreadableValue, state.Combination, room);
    }
    hint += takenLine;
    if (state.UnreadableRules.size() == 1) {
        const std::size_t used = CountCharacters(hint) + 1;
        // The sizes are unsigned: without the comparison, a hint that is already too long would
        // wrap round to a huge room.
        const std::size_t room = used < kMaxHintLength ? kMaxHintLength - used : 0;
        hint += "\n" + UnreadableRulesLine(state.UnreadableRules, room);
    } else {
        hint += rulesLine;
    }
    return CutToCharacters(hint, kMaxHintLength);
}

}  // namespace kippwerk
