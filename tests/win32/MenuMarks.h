#pragma once
// The marks of the open menu as the screen shows them: another process's menu
// cannot be asked for its items under Wine, so its pixels are read.

#include <optional>
#include <vector>

namespace e2e {

// For each line of text in the open menu, top to bottom (separators have
// none), whether a mark (check or radio bullet) stands left of it. Nothing
// while no menu is open or its lines cannot be told apart.
std::optional<std::vector<bool>> OpenMenuMarks();

}  // namespace e2e
