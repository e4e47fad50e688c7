#pragma once
// Kippwerk's KWin script: the prelude for this KWin, then kippwerk.js.

#include <string>
#include <vector>

#include "KWinScript.h"

namespace kippwerk {

// The script that registers the shortcuts and asks Kippwerk on each press.
std::string KippwerkScriptText(KWinGeneration generation,
                               const std::vector<KWinShortcut>& shortcuts,
                               const KWinCallee& callee);

// The script that asks once for the active window as soon as it runs, for the
// start switches; no shortcut.
std::string KippwerkOneShotScriptText(KWinGeneration generation, const KWinCallee& callee);

// The script for any job: reporting the windows, or giving them changes.
std::string KippwerkScriptText(KWinGeneration generation, const KWinScriptJob& job,
                               const KWinCallee& callee);

}  // namespace kippwerk
