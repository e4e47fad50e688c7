/*
 * Answers every layout question with the single US English layout and takes its key names from
 * UsKeyName.
 */
#include "UsKeyboardLayouts.h"

#include "UsKeyNames.h"

namespace kippwerk {

std::uint32_t UsKeyboardLayouts::ScanCode(std::uint32_t virtualKey) {
    return virtualKey <= 0xFF && !UsKeyName(virtualKey).empty() ? virtualKey : 0;
}

std::string UsKeyboardLayouts::KeyNameText(std::uint32_t value) {
    // Bits 16 to 23 carry the code: 0x00540000 gives 0x54, the key "T". Other bits are ignored.
    const std::uint32_t code = (value >> 16) & 0xFF;
    return code == 0 ? std::string() : UsKeyName(code);
}

LayoutHandle UsKeyboardLayouts::LoadLayout(const std::string& id, std::uint32_t) {
    return id == kEnglishLayoutId ? kUsEnglishLayout : 0;
}

std::vector<LayoutHandle> UsKeyboardLayouts::LoadedLayouts(int maxCount) {
    if (maxCount == 0) return {};
    return {kUsEnglishLayout};
}

}  // namespace kippwerk
