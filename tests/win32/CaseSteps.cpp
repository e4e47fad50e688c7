#include "CaseSteps.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "Desktop.h"
#include "Files.h"

namespace e2e::steps {

Place PrepareCase(const Setting& setting, const std::string& name) {
    const std::wstring dir = setting.WorkDir + L"\\" + std::wstring(name.begin(), name.end());
    CreateDirectoryW(setting.WorkDir.c_str(), nullptr);
    CreateDirectoryW(dir.c_str(), nullptr);
    Place place{dir, dir + L"\\Kippwerk.exe", dir + L"\\Kippwerk.ini"};
    Check(CopyFileW(setting.SourceExe.c_str(), place.Exe.c_str(), FALSE) != FALSE,
          "Kippwerk.exe could not be copied");
    DeleteRunValues();
    return place;
}

void Choose(MenuItem item) {
    OpenTrayMenu();
    ChooseMenuItem(item);
}

void ExpectExit(KippwerkProcess& program, const std::string& how, DWORD timeoutMs) {
    const auto code = program.WaitExit(timeoutMs);
    Check(code.has_value(), "Kippwerk did not end after " + how);
    Check(*code == 0, "Kippwerk ended with exit code " + std::to_string(*code) + " after " + how);
}

void ExitThroughMenu(KippwerkProcess& program) {
    Choose(Beenden);
    ExpectExit(program, "\"Kippwerk beenden\"");
}

void ExitByClose(KippwerkProcess& program) {
    Check(PostMessageW(program.MainWindow(), WM_CLOSE, 0, 0) != FALSE,
          "WM_CLOSE could not be posted");
    ExpectExit(program, "WM_CLOSE");
}

std::string Narrow(const std::wstring& text) {
    std::string result;
    for (const wchar_t c : text) result += c < 128 ? static_cast<char>(c) : '?';
    return result;
}

void ExpectToolTip(const std::wstring& expected) {
    std::wstring shown;
    WaitFor([&] { return (shown = TrayToolTip()) == expected; }, 10000);
    Check(shown == expected,
          "the tooltip is \"" + Narrow(shown) + "\", not \"" + Narrow(expected) + "\"");
}

std::wstring ToolTipFor(const std::string& aktiv) {
    return aktiv == "0" ? L"Kippwerk - Inaktiv" : L"Kippwerk - Aktiv";
}

void ExpectRunValues(const Place& place, int mode) {
    for (const bool allUsers : {false, true}) {
        const auto value = ReadRunValue(allUsers);
        const std::string hive = allUsers ? "HKLM" : "HKCU";
        if (mode != (allUsers ? 2 : 1)) {
            Check(!value, "a Run value is left in " + hive + " in mode " + std::to_string(mode));
            continue;
        }
        Check(value && value->Text == L"\"" + place.Exe + L"\"",
              "no Run value for the program in " + hive + " in mode " + std::to_string(mode));
    }
}

std::string Describe(const Stored& stored) {
    return "Sound=" + stored.Sound + " Aktiv=" + stored.Aktiv + " Autostart=" + stored.Autostart;
}

std::string Encoding(const std::string& bytes) {
    if (bytes.rfind("\xFF\xFE", 0) == 0) return "utf-16le";
    if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) return "utf-8-bom";
    return "plain";
}

std::string FileText(const std::string& bytes) {
    const std::string encoding = Encoding(bytes);
    if (encoding == "utf-8-bom") return bytes.substr(3);
    if (encoding != "utf-16le") return bytes;
    std::wstring wide((bytes.size() - 2) / 2, L'\0');
    std::copy_n(bytes.data() + 2, wide.size() * 2, reinterpret_cast<char*>(wide.data()));
    const int size = static_cast<int>(wide.size());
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

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The lower-case name of a section header line, or "" for any other line.
std::string SectionName(const std::string& line) {
    if (line.empty() || line.front() != '[') return "";
    const auto close = line.rfind(']');
    return close == std::string::npos ? "" : Lower(Trim(line.substr(1, close - 1)));
}

bool IsHeader(const std::string& line) {
    return !line.empty() && line.front() == '[' && line.find(']') != std::string::npos;
}

// Walks the first "General" section: calls found(index, key) for the first
// line of each of the three keys, and returns the index of its header.
template <typename Found>
std::optional<std::size_t> WalkGeneral(const std::vector<std::string>& lines, Found found) {
    std::size_t header = 0;
    while (header < lines.size() && SectionName(lines[header]) != "general") ++header;
    if (header == lines.size()) return std::nullopt;
    std::vector<std::string> seen;
    for (std::size_t i = header + 1; i < lines.size() && !IsHeader(lines[i]); ++i) {
        const auto equals = lines[i].find('=');
        if (equals == std::string::npos) continue;
        const std::string key = Lower(Trim(lines[i].substr(0, equals)));
        if (key != "sound" && key != "aktiv" && key != "autostart") continue;
        if (std::find(seen.begin(), seen.end(), key) != seen.end()) continue;
        seen.push_back(key);
        found(i, key, Trim(lines[i].substr(equals + 1)));
    }
    return header;
}

}  // namespace

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        auto end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (const auto nul = line.find('\0'); nul != std::string::npos) line.resize(nul);
        line = Trim(line);
        if (!line.empty()) lines.push_back(line);
    }
    return lines;
}

Stored ReadStored(const std::string& text) {
    Stored stored;
    WalkGeneral(Lines(text), [&](std::size_t, const std::string& key, const std::string& value) {
        (key == "sound" ? stored.Sound : key == "aktiv" ? stored.Aktiv : stored.Autostart) = value;
    });
    return stored;
}

std::vector<std::string> OtherLines(const std::string& text) {
    const auto lines = Lines(text);
    std::vector<bool> ours(lines.size(), false);
    const auto header = WalkGeneral(lines, [&](std::size_t index, const std::string&,
                                               const std::string&) { ours[index] = true; });
    if (header) ours[*header] = true;
    std::vector<std::string> others;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (!ours[i]) others.push_back(lines[i]);
    return others;
}

}  // namespace e2e::steps
