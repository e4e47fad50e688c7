/*
 * Puts the prelude that KWinScriptPrelude makes in front of one fixed script body. The body is the
 * same for shortcuts, the one-shot question and window jobs, so whatever sets these scripts apart
 * has to come from the prelude.
 */
#include "KippwerkScript.h"

#include "KippwerkScriptBody.h"

namespace kippwerk {

std::string KippwerkScriptText(KWinGeneration generation,
                               const std::vector<KWinShortcut>& shortcuts,
                               const KWinCallee& callee) {
    return KWinScriptPrelude(generation, shortcuts, callee, false) +
           std::string(kKippwerkScriptBody);
}

std::string KippwerkOneShotScriptText(KWinGeneration generation, const KWinCallee& callee) {
    return KWinScriptPrelude(generation, {}, callee, true) + std::string(kKippwerkScriptBody);
}

std::string KippwerkScriptText(KWinGeneration generation, const KWinScriptJob& job,
                               const KWinCallee& callee) {
    return KWinScriptPrelude(generation, job, callee) + std::string(kKippwerkScriptBody);
}

}  // namespace kippwerk
