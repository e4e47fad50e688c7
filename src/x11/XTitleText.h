#pragma once
// A window's title as X11 clients write it: _NET_WM_NAME in UTF-8, or only
// the old WM_NAME, as Latin-1 (STRING) or as ISO 2022 compound text, which
// xterm and other Xlib programs write. Kippwerk works in UTF-8 throughout.

#include <string>
#include <string_view>

namespace kippwerk {

enum class TitleEncoding { Utf8, Latin1, CompoundText };

// The title in UTF-8. Compound text is read with ASCII and Latin-1 as its
// starting sets and its UTF-8 segments; a character of any other set it
// names becomes U+FFFD, so a title never reads as garbage.
std::string TitleUtf8(std::string_view bytes, TitleEncoding encoding);

}  // namespace kippwerk
