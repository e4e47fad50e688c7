#include "FileNameCase.h"

#include "WindowsApi.h"

#include "Utf.h"

namespace kippwerk {

std::string FileNameCaseKey(std::string_view utf8) {
    std::wstring name = Utf16(utf8);
    if (name.empty()) return {};
    const int size = static_cast<int>(name.size());
    std::wstring upper(name.size(), L'\0');
    // Upper case keeps the length of every character in the invariant mapping.
    const int written = LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, name.c_str(), size,
                                      upper.data(), size, nullptr, nullptr, 0);
    if (written != size) return std::string(utf8);
    return Utf8(upper);
}

}  // namespace kippwerk
