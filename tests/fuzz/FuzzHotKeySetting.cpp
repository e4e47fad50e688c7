// Any "HotKey" value: never a crash, and an accepted combination written in
// the English form reads back as the same code.

#include <cstdlib>
#include <string>

#include "HotKeyCode.h"
#include "HotKeySetting.h"
#include "HotKeyText.h"
#include "UsKeyNames.h"

namespace {

std::string EnglishText(std::uint32_t code) {
    std::string text;
    if (code & kippwerk::kCtrlBit) text += "Ctrl+";
    if (code & kippwerk::kShiftBit) text += "Shift+";
    if (code & kippwerk::kAltBit) text += "Alt+";
    if (code & kippwerk::kWinBit) text += "Win+";
    const std::string media = kippwerk::MediaKeyName(code & 0xFF);
    return text + (media.empty() ? kippwerk::UsKeyName(code & 0xFF) : media);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto code = kippwerk::ParseHotKeySetting(text);
    if (!code) return 0;
    if ((*code & 0xFF) == 0 || (*code & ~0x1E0FFu) != 0) std::abort();
    // A digit key without modifiers writes as a bare digit, which reads as a hotkey code.
    const std::string english = EnglishText(*code);
    if (english.size() == 1 && english[0] >= '0' && english[0] <= '9') return 0;
    if (kippwerk::ParseHotKeySetting(english) != code) std::abort();
    return 0;
}
