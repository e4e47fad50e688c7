/*
 * Builds the text of a code from modifier names and a key name asked of the keyboard layout, with
 * a fixed table for media keys. Startup has to come first: it fills in the localized names and the
 * English layout handle that later renderings use, and Finish unloads that layout if Startup
 * brought it in. An English rendering may switch the active layout for the length of one name
 * lookup and then switches back.
 */
#include "HotKeyText.h"

#include <array>
#include <string_view>

#include "HotKeyCode.h"

namespace kippwerk {

namespace {

constexpr std::uint32_t kFirstMediaKey = 166;
constexpr std::array<std::string_view, 18> kMediaKeyNames = {
    "Browser Back",        "Browser Forward",     "Browser Refresh",    "Browser Stop",
    "Browser Search",      "Browser Favorites",   "Browser Start/Home", "Volume Mute",
    "Volume Down",         "Volume Up",           "Next Track",         "Previous Track",
    "Stop Media",          "Play/Pause Media",    "Start Mail",         "Select Media",
    "Start Application 1", "Start Application 2",
};

// Page Up to the arrows, Insert and Delete: the keys whose name needs the extended-key bit.
bool IsExtendedKey(std::uint32_t virtualKey) {
    return (virtualKey >= 33 && virtualKey <= 40) || virtualKey == 45 || virtualKey == 46;
}

// An empty text passes as well; a byte outside A-Z, such as part of an umlaut, does not.
bool OnlyCapitalLetters(const std::string& text) {
    for (char c : text)
        if (c < 'A' || c > 'Z') return false;
    return true;
}

void ToUpperAscii(std::string& text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

}  // namespace

std::string MediaKeyName(std::uint32_t virtualKey) {
    if (virtualKey < kFirstMediaKey || virtualKey >= kFirstMediaKey + kMediaKeyNames.size())
        return {};
    return std::string(kMediaKeyNames[virtualKey - kFirstMediaKey]);
}

std::string THotKeyText::KeyName(std::uint32_t virtualKey, bool localized) {
    const std::uint32_t scan =
        localized ? Layouts_.ScanCode(virtualKey) : Layouts_.ScanCodeIn(virtualKey, EnglishLayout);
    std::uint32_t value = scan << 16;
    // Bit 24 goes on top of the scan code in bits 16-23: scan code 0x53 for key 46 (Delete) gives
    // 0x1530000.
    if (IsExtendedKey(virtualKey)) value |= 0x1000000;
    if (value == 0) return {};
    if (localized) return Layouts_.KeyNameText(value);

    // Key names come from the active layout: switch to English for the one call.
    const LayoutHandle previous = Layouts_.ActiveLayout();
    if (previous == EnglishLayout) return Layouts_.KeyNameText(value);
    Layouts_.ActivateLayout(EnglishLayout);
    std::string name = Layouts_.KeyNameText(value);
    Layouts_.ActivateLayout(previous);
    return name;
}

std::string THotKeyText::FormatHotKeyCode(std::uint32_t Code, bool Localized) {
    std::string name = KeyName(Code & 0xFF, Localized);
    // A letter such as T also gets in here, but its key 84 lies outside 166-183, so the
    // one-character name stays.
    if (name.size() <= 1) {
        const std::string media = MediaKeyName(SplitHotKeyCode(Code).VirtualKey);
        if (!media.empty()) name = media;
    }

    std::string prefix;
    if (Code & kCtrlBit) prefix += (Localized ? CtrlName : std::string("Ctrl")) + "+";
    if (Code & kShiftBit) prefix += (Localized ? ShiftName : std::string("Shift")) + "+";
    if (Code & kAltBit) prefix += (Localized ? AltName : std::string("Alt")) + "+";
    if (Code & kWinBit) prefix += (Localized ? WinName : std::string("Win")) + "+";
    return prefix + name;
}

void THotKeyText::Startup() {
    // The localized names come from the layout active at start, before English is loaded.
    ShiftName = FormatHotKeyCode(16, true);
    // Code 17 carries no modifier bits, so the result is the bare key name without a prefix.
    CtrlName = FormatHotKeyCode(17, true);
    AltName = FormatHotKeyCode(18, true);
    // Win is not asked of the layout, so it follows the letter case of Alt: ALT makes it WIN.
    if (OnlyCapitalLetters(AltName)) ToUpperAscii(WinName);

    // Listed before loading: afterwards the list would hold the English layout in any case, and it
    // would not count as owned.
    const std::vector<LayoutHandle> loaded = Layouts_.LoadedLayouts(100);
    EnglishLayout = Layouts_.LoadLayout(kEnglishLayoutId, kKlfNoTellShell);
    EnglishLayoutOwned = true;
    for (LayoutHandle layout : loaded) {
        if (layout == EnglishLayout) {
            EnglishLayoutOwned = false;
            break;
        }
    }
}

void THotKeyText::Finish() {
    // The English layout stays loaded from start-up to here, so renderings never reload it.
    if (EnglishLayoutOwned) Layouts_.UnloadLayout(EnglishLayout);
}

}  // namespace kippwerk
