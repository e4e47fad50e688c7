#include "KWinOneShot.h"

#include <QDBusConnection>
#include <fstream>
#include <iostream>

#include "KWinScript.h"
#include "KippwerkScript.h"
#include "KippwerkService.h"
#include "OneFlip.h"

namespace kippwerk {
namespace {

// KWin answers within milliseconds; a loaded machine may take much longer.
constexpr int kAnswerTimeoutMs = 5000;

}  // namespace

void FlipOnce(KWinScripting& scripting, const std::filesystem::path& directory, bool sound,
              std::function<void(BeepKind)> beep) {
    if (directory.empty()) {
        std::cerr << "kippwerk: kein Laufzeitordner für das KWin-Skript; nichts umgeschaltet\n";
        return;
    }
    KippwerkService service;
    if (const auto error = service.Register(false)) {
        std::cerr << "kippwerk: KWin erreicht Kippwerk nicht: " << *error
                  << "; nichts umgeschaltet\n";
        return;
    }
    // Each process answers on its own connection, so a running instance is no obstacle.
    const KWinCallee callee{QDBusConnection::sessionBus().baseService().toStdString(),
                            kKippwerkPath, kKippwerkInterface};
    const auto file = directory / "kippwerk-once.js";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << KippwerkOneShotScriptText(scripting.Generation(), callee);
        if (!out.flush()) {
            std::cerr << "kippwerk: " << file
                      << " lässt sich nicht schreiben; nichts umgeschaltet\n";
            return;
        }
    }
    const QString plugin = QString::fromLatin1(
        kKWinOneShotPluginName.data(), static_cast<qsizetype>(kKWinOneShotPluginName.size()));
    const auto load = [&](const std::function<void()>&) {
        const auto error = scripting.Load(QString::fromStdString(file.string()), plugin);
        if (error) std::cerr << "kippwerk: " << error->toStdString() << "; nichts umgeschaltet\n";
        return !error;
    };
    if (FlipThroughHelper(service, sound, std::move(beep), load,
                          std::chrono::milliseconds(kAnswerTimeoutMs)) == OneFlipResult::Unanswered)
        std::cerr << "kippwerk: KWin hat nicht geantwortet; nichts umgeschaltet\n";
    scripting.Unload(plugin);
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
}

}  // namespace kippwerk
