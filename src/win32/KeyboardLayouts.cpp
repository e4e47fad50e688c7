/*
 * Answers the hotkey text's questions about keys and layouts by passing them to the Win32 keyboard
 * functions. Layout handles cross the interface as LayoutHandle and are cast to HKL only here.
 * Beyond that forwarding, KeyOfCharacter searches for the key that types a given character.
 */
#include "KeyboardLayouts.h"

#include "WindowsApi.h"

#include "Utf.h"

namespace kippwerk {

namespace {

HKL ToHkl(LayoutHandle layout) {
    return reinterpret_cast<HKL>(layout);
}
LayoutHandle FromHkl(HKL layout) {
    return reinterpret_cast<LayoutHandle>(layout);
}

}  // namespace

std::uint32_t KeyboardLayouts::ScanCode(std::uint32_t virtualKey) {
    return MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC);
}

std::uint32_t KeyboardLayouts::ScanCodeIn(std::uint32_t virtualKey, LayoutHandle layout) {
    return MapVirtualKeyExW(virtualKey, MAPVK_VK_TO_VSC, ToHkl(layout));
}

// The value has the form of a key message's lParam, with the scan code in bits 16 to 23. A key
// without a name gives length 0 and so an empty string.
std::string KeyboardLayouts::KeyNameText(std::uint32_t value) {
    wchar_t name[256] = {};
    const int length = GetKeyNameTextW(static_cast<LONG>(value), name, 256);
    return Utf8(std::wstring_view(name, length > 0 ? static_cast<std::size_t>(length) : 0));
}

LayoutHandle KeyboardLayouts::ActiveLayout() {
    return FromHkl(::GetKeyboardLayout(0));
}

void KeyboardLayouts::ActivateLayout(LayoutHandle layout) {
    ::ActivateKeyboardLayout(ToHkl(layout), 0);
}

LayoutHandle KeyboardLayouts::LoadLayout(const std::string& id, std::uint32_t flags) {
    return FromHkl(LoadKeyboardLayoutW(Utf16(id).c_str(), flags));
}

void KeyboardLayouts::UnloadLayout(LayoutHandle layout) {
    ::UnloadKeyboardLayout(ToHkl(layout));
}

std::vector<LayoutHandle> KeyboardLayouts::LoadedLayouts(int maxCount) {
    std::vector<HKL> list(static_cast<std::size_t>(maxCount > 0 ? maxCount : 0));
    const int count = ::GetKeyboardLayoutList(maxCount, list.data());
    std::vector<LayoutHandle> result;
    for (int i = 0; i < count; ++i) result.push_back(FromHkl(list[static_cast<std::size_t>(i)]));
    return result;
}

std::optional<std::uint32_t> KeyboardLayouts::KeyOfCharacter(char32_t character) {
    // A character above 0xFFFF takes two UTF-16 units, and VkKeyScanExW accepts only one.
    if (character == 0 || character > 0xFFFF) return std::nullopt;
    const auto upper = static_cast<wchar_t>(character);
    // CharLowerW takes a single character in the low word of its argument.
    const auto lower = static_cast<wchar_t>(reinterpret_cast<ULONG_PTR>(
        CharLowerW(reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(upper)))));
    const HKL layout = ::GetKeyboardLayout(0);
    for (wchar_t c : {lower, upper}) {
        const SHORT scan = VkKeyScanExW(c, layout);
        if (scan == -1) continue;
        // The low byte is the key, the high byte the shift state: 1 Shift, 2 Ctrl, 4 Alt. On a US
        // layout '?' scans as 0x01BF and gives 0xBF, Shift being ignored; on a German one '@'
        // scans as 0x0651 and is passed over.
        const auto virtualKey = static_cast<std::uint32_t>(scan & 0xFF);
        // Characters that need Ctrl or Alt (AltGr) are no key of their own.
        if (virtualKey == 0xFF || (scan & 0x0600) != 0) continue;
        return virtualKey;
    }
    return std::nullopt;
}

}  // namespace kippwerk
