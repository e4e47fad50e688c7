#pragma once
// The core speaks UTF-8, Windows speaks UTF-16: conversions at the boundary.

#include <string>
#include <string_view>

namespace kippwerk {

std::wstring Utf16(std::string_view text);
std::string Utf8(std::wstring_view text);

}  // namespace kippwerk
