#pragma once
// The lines of an open menu as the screen shows them, read against the text
// they should have: each candidate is drawn in the menu's font and looked for
// among the menu's pixels (another process's menu cannot be asked for its
// items under Wine).

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace e2e {

// The open menus, the last opened (a submenu) first.
std::vector<HWND> OpenMenuWindows();

struct MenuLine {
    POINT Center;  // of the line's text, on the screen
    bool Marked;   // a check mark stands left of it
};

// The line that shows exactly that text (its access key may be underlined,
// it may be greyed); nothing when none does.
std::optional<MenuLine> FindMenuLine(HWND menu, const std::wstring& caption);
// The lines of text in the menu; separators are not counted.
int MenuTextLines(HWND menu);

}  // namespace e2e
