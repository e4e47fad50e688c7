/*
 * Carries out a single flip by having KWin run a temporary script that reports back to this
 * process over D-Bus. FlipOnce registers the service, writes the script with this connection's
 * unique bus name in it, and lets FlipThroughHelper load it and wait for the outcome. Afterwards
 * it unloads the script and deletes the file. A failure before the load is told on stderr and ends
 * the call with nothing to unload.
 */
#include "KWinOneShot.h"

#include <QDBusConnection>
#include <chrono>
#include <fstream>
#include <iostream>
#include <optional>

#include "KWinScript.h"
#include "KippwerkScript.h"
#include "KippwerkService.h"
#include "OneFlip.h"
#include "SessionBusCall.h"

namespace kippwerk {
namespace {

// KWin answers within milliseconds; a loaded machine may take much longer.
constexpr std::chrono::milliseconds kAnswerTimeout{5000};

}  // namespace

void FlipOnce(KWinScripting& scripting, const std::filesystem::path& directory, bool sound,
              std::function<void(BeepKind)> beep) {
    // With an empty path the script's file name would be relative to the working directory.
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
    // No tray is up yet: the answers are awaited in a loop of this one's own.
    QObject calls;
    // A load error can still arrive during the unload wait below. It is printed then, but giveUp
    // is no longer called, as the wait it would end is over.
    bool asking = true;
    const auto load = [&](std::function<void()> giveUp) {
        scripting.Load(QString::fromStdString(file.string()), plugin, &calls,
                       [&asking, giveUp = std::move(giveUp)](std::optional<QString> error) {
                           if (!error) return;
                           std::cerr << "kippwerk: " << error->toStdString()
                                     << "; nichts umgeschaltet\n";
                           if (asking) giveUp();
                       });
        return true;
    };
    if (FlipThroughHelper(service, sound, std::move(beep), load, kAnswerTimeout) ==
        OneFlipResult::Unanswered)
        std::cerr << "kippwerk: KWin hat nicht geantwortet; nichts umgeschaltet\n";
    asking = false;
    // Unloading is asked for even after a failed or unanswered load, since KWin may still have
    // taken the script. Either answer ends this second wait, which lasts 5000 ms at most; the file
    // is removed after it.
    bool unloaded = false;
    scripting.Unload(plugin, &calls, [&unloaded](bool) { unloaded = true; });
    RunLoopUntil([&unloaded] { return unloaded; }, kAnswerTimeout);
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
}

}  // namespace kippwerk
