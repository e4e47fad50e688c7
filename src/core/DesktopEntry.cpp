/*
 * Builds and reads the Exec value of a desktop entry, and the short entry texts around it. Writing
 * applies two layers in a fixed order, first the quoting of an Exec argument and then the escapes
 * of a string value. Reading undoes them in reverse, so a path that went through DesktopEntryExec
 * comes back from DesktopEntryExecProgram unchanged. The entry builders escape the name themselves
 * but expect an Exec value that is finished already.
 */
#include "DesktopEntry.h"

#include "IniDocument.h"

namespace kippwerk {

namespace {

// Inside a quoted Exec argument these four need a backslash.
bool NeedsBackslash(char c) {
    return c == '"' || c == '`' || c == '$' || c == '\\';
}

// The escapes of a desktop entry string value; a key's value is one line.
std::string EscapeStringValue(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::optional<std::string> UnescapeStringValue(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        // A backslash as the last character has nothing to escape, so the whole value counts as
        // malformed.
        if (++i == text.size()) return std::nullopt;
        switch (text[i]) {
            case '\\':
                out += '\\';
                break;
            case 'n':
                out += '\n';
                break;
            case 't':
                out += '\t';
                break;
            case 'r':
                out += '\r';
                break;
            // Read only: EscapeStringValue leaves spaces as they are.
            case 's':
                out += ' ';
                break;
            default:
                return std::nullopt;
        }
    }
    return out;
}

}  // namespace

std::string DesktopEntryExec(std::string_view executablePath) {
    std::string quoted = "\"";
    for (char c : executablePath) {
        if (NeedsBackslash(c)) quoted += '\\';
        quoted += c;
        if (c == '%') quoted += '%';  // "%%" is a literal percent sign, not a field code
    }
    quoted += '"';
    // The second layer doubles the backslashes of the first: the path a$b is quoted as "a\$b" and
    // leaves here as "a\\$b".
    return EscapeStringValue(quoted);
}

std::optional<std::string> DesktopEntryExecProgram(std::string_view exec) {
    const auto value = UnescapeStringValue(exec);
    if (!value || value->empty()) return std::nullopt;
    std::string program;
    std::size_t i = 0;
    if ((*value)[0] == '"') {
        for (i = 1; i < value->size() && (*value)[i] != '"'; ++i) {
            if ((*value)[i] == '\\') {
                // Inside the quotes a backslash may stand only before one of the four characters
                // that DesktopEntryExec escapes. The length is tested first, so that the look
                // ahead stays within the value.
                if (i + 1 == value->size() || !NeedsBackslash((*value)[i + 1])) return std::nullopt;
                ++i;
            }
            program += (*value)[i];
        }
        if (i == value->size()) return std::nullopt;  // no closing quote
    } else {
        // Without quotes the program ends at the first space or tab; backslashes left after the
        // unescaping have no special meaning here.
        for (; i < value->size() && (*value)[i] != ' ' && (*value)[i] != '\t'; ++i)
            program += (*value)[i];
    }
    std::string unpercented;
    // Percent signs come last, once the quoting is gone: "100%%" becomes "100%", while a single
    // one, as in "%f", is a field code and no part of a path, so there is no result.
    for (std::size_t k = 0; k < program.size(); ++k) {
        unpercented += program[k];
        if (program[k] == '%') {
            if (k + 1 == program.size() || program[k + 1] != '%') return std::nullopt;
            ++k;
        }
    }
    return unpercented;
}

std::string AutostartDesktopEntry(std::string_view name, std::string_view exec) {
    std::string text = "[Desktop Entry]\n";
    text += "Type=Application\n";
    text += "Name=" + EscapeStringValue(name) + "\n";
    text += "Comment=Schaltet das aktive Fenster per Tastenkürzel in den Vordergrund und zurück\n";
    // Goes in as it is: `exec` has to be escaped already, as DesktopEntryExec returns it, and a
    // second pass would double its backslashes.
    text += "Exec=" + std::string(exec) + "\n";
    text += "Icon=kippwerk\n";
    text += "Terminal=false\n";
    text += "Categories=Utility;\n";
    return text;
}

DesktopEntryStart ReadDesktopEntryStart(std::string_view text) {
    const IniDocument entry(text);
    constexpr std::string_view group = "Desktop Entry";
    DesktopEntryStart start;
    // Either key is enough to switch the entry off. The values are compared exactly, and a missing
    // key leaves the entry on.
    start.Disabled = entry.Get(group, "Hidden").value_or("") == "true" ||
                     entry.Get(group, "X-GNOME-Autostart-enabled").value_or("") == "false";
    // A malformed Exec value leaves Program empty, just as a missing one does.
    if (const auto exec = entry.Get(group, "Exec")) start.Program = DesktopEntryExecProgram(*exec);
    return start;
}

std::string HiddenDesktopEntry(std::string_view name) {
    std::string text = "[Desktop Entry]\n";
    text += "Type=Application\n";
    text += "Name=" + EscapeStringValue(name) + "\n";
    text += "Hidden=true\n";
    return text;
}

}  // namespace kippwerk
