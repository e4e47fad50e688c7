/*
 * Generates the opening text of a KWin script, along with the key names and object paths that go
 * with it. KWinScriptPrelude hides the naming differences between Plasma 5 and 6 behind functions
 * with fixed names and stores the job as JavaScript variables, with its strings passed through
 * Quoted. The other functions turn key codes into Qt key sequences, and read the generation and
 * the loaded scripts out of text that KWin supplies.
 */
#include "KWinScript.h"

#include <array>
#include <utility>

#include "HotKeyCode.h"

namespace kippwerk {
namespace {

using Name = std::pair<std::uint16_t, std::string_view>;

// Keys whose Qt name differs from their character.
constexpr std::array kQtKeyNames = {
    Name{0x08, "Backspace"},  Name{0x09, "Tab"},   Name{0x0D, "Return"}, Name{0x13, "Pause"},
    Name{0x14, "CapsLock"},   Name{0x1B, "Esc"},   Name{0x20, "Space"},  Name{0x21, "PgUp"},
    Name{0x22, "PgDown"},     Name{0x23, "End"},   Name{0x24, "Home"},   Name{0x25, "Left"},
    Name{0x26, "Up"},         Name{0x27, "Right"}, Name{0x28, "Down"},   Name{0x2C, "Print"},
    Name{0x2D, "Ins"},        Name{0x2E, "Del"},   Name{0x5D, "Menu"},   Name{0x90, "NumLock"},
    Name{0x91, "ScrollLock"}, Name{0xBA, ";"},     Name{0xBB, "="},      Name{0xBC, ","},
    Name{0xBD, "-"},          Name{0xBE, "."},     Name{0xBF, "/"},      Name{0xC0, "`"},
    Name{0xDB, "["},          Name{0xDC, "\\"},    Name{0xDD, "]"},      Name{0xDE, "'"},
};

std::optional<std::string> QtKeyName(std::uint16_t vk) {
    // For digits and capital letters the key code equals the ASCII character. Lower-case letters
    // must not be let in here: 0x70 is "p" in ASCII but F1 as a key code.
    if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z'))
        return std::string(1, static_cast<char>(vk));
    // 0x70 gives "F1" and 0x87 gives "F24".
    if (vk >= 0x70 && vk <= 0x87) return "F" + std::to_string(vk - 0x70 + 1);
    for (const auto& [key, name] : kQtKeyNames)
        if (key == vk) return std::string(name);
    return std::nullopt;
}

// A JavaScript string literal; the names and paths put in are plain ASCII.
std::string Quoted(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        // The backslash goes in before the character it escapes. Control characters are left out
        // altogether, because a raw line break would end the literal and make the script invalid.
        if (c == '"' || c == '\\') out += '\\';
        if (static_cast<unsigned char>(c) < 0x20) continue;
        out += c;
    }
    return out + "\"";
}

}  // namespace

std::optional<std::string> KWinKeySequence(std::uint16_t modifiers, std::uint16_t virtualKey) {
    auto key = QtKeyName(virtualKey);
    // A key without a Qt name gives no sequence at all, rather than modifiers with nothing after
    // them.
    if (!key) return std::nullopt;
    std::string text;
    if (modifiers & kModControl) text += "Ctrl+";
    if (modifiers & kModAlt) text += "Alt+";
    if (modifiers & kModShift) text += "Shift+";
    if (modifiers & kModWin) text += "Meta+";
    return text + *key;
}

// The code is part of the name, so different codes never share a shortcut name; code 5 gives
// "Kippwerk 5".
std::string KWinShortcutName(std::uint32_t code) {
    return "Kippwerk " + std::to_string(code);
}

std::string KWinScriptPrelude(KWinGeneration generation, const KWinScriptJob& job,
                              const KWinCallee& callee) {
    const bool plasma5 = generation == KWinGeneration::Plasma5;
    // Both spellings are needed because the word starts some identifiers and sits inside others:
    // Plasma 5 has clientList and activeClient where Plasma 6 has windowList and activeWindow.
    const std::string window = plasma5 ? "client" : "window";
    const std::string Window = plasma5 ? "Client" : "Window";
    std::string text = std::string("// Kippwerk's prelude for Plasma ") + (plasma5 ? "5" : "6") +
                       ".\nfunction kippwerkActiveWindow() { return workspace.active" + Window +
                       "; }\n";
    text += "function kippwerkWindowList() { return workspace." + window + "List(); }\n";
    // Each pass writes one function, such as kippwerkOnWindowAdded(f), which connects f to
    // clientAdded on Plasma 5 and windowAdded on Plasma 6.
    for (const char* event : {"Added", "Removed", "Activated"})
        text += std::string("function kippwerkOnWindow") + event + "(f) { workspace." + window +
                event + ".connect(f); }\n";
    text += "var kippwerkCallee = [" + Quoted(callee.Service) + ", " + Quoted(callee.Path) + ", " +
            Quoted(callee.Interface) + "];\n";
    text += "var kippwerkShortcuts = [";
    // The separator goes before each entry but the first, so an empty list still gives a valid
    // "[]".
    for (std::size_t i = 0; i < job.Shortcuts.size(); ++i)
        text += std::string(i ? ", " : "") + "[" + Quoted(job.Shortcuts[i].Name) + ", " +
                Quoted(job.Shortcuts[i].Keys) + "]";
    text += "];\n";
    text += std::string("var kippwerkAskAtOnce = ") + (job.AskAtOnce ? "true" : "false") + ";\n";
    text += std::string("var kippwerkReportWindows = ") + (job.ReportWindows ? "true" : "false") +
            ";\n";
    text += "var kippwerkChanges = [";
    for (std::size_t i = 0; i < job.Changes.size(); ++i)
        text += std::string(i ? ", " : "") + "[" + Quoted(job.Changes[i].first) + ", " +
                (job.Changes[i].second ? "true" : "false") + "]";
    text += "];\n";
    return text;
}

std::string KWinScriptPrelude(KWinGeneration generation, const std::vector<KWinShortcut>& shortcuts,
                              const KWinCallee& callee, bool askAtOnce) {
    // Fields of the job that are not set here keep their defaults.
    KWinScriptJob job;
    job.Shortcuts = shortcuts;
    job.AskAtOnce = askAtOnce;
    return KWinScriptPrelude(generation, job, callee);
}

// Script 3 is "/3" on Plasma 5 and "/Scripting/Script3" on Plasma 6.
std::string KWinScriptObjectPath(KWinGeneration generation, int id) {
    return (generation == KWinGeneration::Plasma5 ? "/" : "/Scripting/Script") + std::to_string(id);
}

std::string KWinScriptsParentPath(KWinGeneration generation) {
    return generation == KWinGeneration::Plasma5 ? "/" : "/Scripting";
}

bool KWinScriptObjectListed(KWinGeneration generation, std::string_view introspection, int id) {
    const auto path = KWinScriptObjectPath(generation, id);
    // Introspection names child nodes relative to their parent, so only the last part of the path
    // is looked for. The closing quote belongs to the search text: without it, script 1 would be
    // found in "Script12".
    const auto node = "<node name=\"" + path.substr(path.find_last_of('/') + 1) + "\"";
    return introspection.find(node) != std::string_view::npos;
}

KWinGeneration KWinGenerationFromSupportInformation(std::string_view text) {
    constexpr std::string_view kLabel = "KWin version: ";
    const auto at = text.find(kLabel);
    // Text without the label counts as Plasma 5, as does a label with no digits after it, which
    // leaves major at 0.
    if (at == std::string_view::npos) return KWinGeneration::Plasma5;
    int major = 0;
    // Stops at the first character that is not a digit: "KWin version: 6.1.2" gives 6.
    for (auto i = at + kLabel.size(); i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        major = major * 10 + (text[i] - '0');
    return major >= 6 ? KWinGeneration::Plasma6 : KWinGeneration::Plasma5;
}

}  // namespace kippwerk
