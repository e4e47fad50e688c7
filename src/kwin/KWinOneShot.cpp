#include "KWinOneShot.h"

#include <QDBusConnection>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <fstream>
#include <iostream>
#include <optional>

#include "KWinPress.h"
#include "KWinScript.h"
#include "KippwerkScript.h"
#include "KippwerkService.h"
#include "SessionBusCall.h"

namespace kippwerk {
namespace {

// KWin answers within milliseconds; a loaded machine may take much longer.
constexpr std::chrono::milliseconds kAnswerTimeout{5000};

}  // namespace

void FlipOnce(KWinScripting& scripting, const std::filesystem::path& directory, bool sound,
              std::function<void(BeepKind)> beep) {
    if (directory.empty()) {
        std::cerr << "kippwerk: kein Laufzeitordner für das KWin-Skript; nichts umgeschaltet\n";
        return;
    }
    KWinPress press(std::move(beep));
    QEventLoop loop;
    KippwerkService service;
    if (const auto error = service.Register(false)) {
        std::cerr << "kippwerk: KWin erreicht Kippwerk nicht: " << *error
                  << "; nichts umgeschaltet\n";
        return;
    }
    service.OnPress = [&](const std::string&, bool hasWindow, bool above) {
        press.Begin(hasWindow, above);
        ToggleTopMost(press, sound);
        const std::string answer(press.Answer());
        if (answer.empty()) QTimer::singleShot(0, &loop, &QEventLoop::quit);
        return answer;
    };
    service.OnFlipped = [&](bool changed) {
        press.Flipped(changed);
        QTimer::singleShot(0, &loop, &QEventLoop::quit);
    };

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
    // No tray is up yet: this one waits with the event loop running.
    QObject calls;
    std::optional<std::optional<QString>> loaded;
    scripting.Load(QString::fromStdString(file.string()), plugin, &calls,
                   [&loaded](std::optional<QString> error) { loaded = std::move(error); });
    if (!RunLoopUntil([&loaded] { return loaded.has_value(); }, kAnswerTimeout)) {
        std::cerr << "kippwerk: KWin hat das Skript nicht geladen; nichts umgeschaltet\n";
    } else if (const auto& error = *loaded) {
        std::cerr << "kippwerk: " << error->toStdString() << "; nichts umgeschaltet\n";
    } else {
        bool timedOut = false;
        QTimer::singleShot(kAnswerTimeout, &loop, [&] {
            timedOut = true;
            loop.quit();
        });
        loop.exec();
        if (timedOut) std::cerr << "kippwerk: KWin hat nicht geantwortet; nichts umgeschaltet\n";
    }
    bool unloaded = false;
    scripting.Unload(plugin, &calls, [&unloaded](bool) { unloaded = true; });
    RunLoopUntil([&unloaded] { return unloaded; }, kAnswerTimeout);
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
}

}  // namespace kippwerk
