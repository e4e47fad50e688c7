#pragma once
// The start switches' single flip in a Plasma Wayland session: a script that
// asks once for the active window, answered by this process, then unloaded.

#include <filesystem>
#include <functional>

#include "KWinScripting.h"
#include "TopMost.h"

namespace kippwerk {

// Returns once KWin has reported the flip, or told that nothing was to be
// flipped, or after a few seconds without an answer (told on stderr).
void FlipOnce(KWinScripting& scripting, const std::filesystem::path& directory, bool sound,
              std::function<void(BeepKind)> beep);

}  // namespace kippwerk
