/*
 * Writes script files and has KWinScripting load them: one report script that stays loaded, and
 * change scripts that run once. Send gathers changes in Pending_ and posts SendPending, which puts
 * the whole list into one script; Sent then sends what came in meanwhile or removes the file.
 * Reporting_ and Open_ follow the report script through Start, KWinRestarted and Stop, and Stop
 * lets both kinds settle before it unloads.
 */
#include "KWinWindowScripts.h"

#include <QMetaObject>
#include <algorithm>
#include <fstream>
#include <iostream>

#include "KippwerkScript.h"
#include "SessionBusCall.h"

namespace kippwerk {
namespace {

QString Plugin(std::string_view name) {
    return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

bool Write(const std::filesystem::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    // A stream's failure state sticks, so this one test after the flush covers opening, writing
    // and a full disk.
    if (out.flush()) return true;
    std::cerr << "kippwerk: " << file << " lässt sich nicht schreiben\n";
    return false;
}

void Remove(const QString& file) {
    std::error_code ignored;
    std::filesystem::remove(file.toStdString(), ignored);
}

}  // namespace

KWinWindowScripts::KWinWindowScripts(KWinScripting& scripting, std::filesystem::path folder,
                                     KWinCallee callee)
    : Scripting_(scripting), Folder_(std::move(folder)), Callee_(std::move(callee)) {}

KWinWindowScripts::~KWinWindowScripts() {
    if (Reporting_ || Sending_ || Open_ > 0) Stop(std::chrono::seconds(5));
}

QString KWinWindowScripts::File(std::string_view name) const {
    return QString::fromStdString((Folder_ / (std::string(name) + ".js")).string());
}

void KWinWindowScripts::Start() {
    if (Folder_.empty() || Reporting_) return;
    const QString file = File(kKWinWindowsPluginName);
    KWinScriptJob job;
    job.ReportWindows = true;
    if (!Write(file.toStdString(), KippwerkScriptText(Scripting_.Generation(), job, Callee_)))
        return;
    // Set before the outcome is known and kept when loading fails, since the script may be in KWin
    // all the same; Stop then still unloads it. After a failed write it stays false, and Start can
    // be tried again.
    Reporting_ = true;
    ++Open_;
    Scripting_.Load(
        file, Plugin(kKWinWindowsPluginName), &Calls_, [this](std::optional<QString> error) {
            --Open_;
            if (error)
                std::cerr << "kippwerk: " << error->toStdString() << "; Regeln gelten nicht\n";
        });
}

void KWinWindowScripts::KWinRestarted() {
    Pending_.clear();
    if (!Reporting_) return;
    // Start does nothing while this is set, so it has to be cleared first.
    Reporting_ = false;
    Start();
}

bool KWinWindowScripts::Send(const std::string& id, bool above) {
    if (Folder_.empty()) return false;
    const auto found = std::find_if(Pending_.begin(), Pending_.end(),
                                    [&id](const auto& change) { return change.first == id; });
    // The first request sets the place, the last one the value: a on, b on, a off leaves a off,
    // then b on.
    if (found != Pending_.end())
        found->second = above;
    else
        Pending_.emplace_back(id, above);
    // The others of this turn of the loop come along; one script at a time.
    if (!Queued_ && !Sending_) {
        Queued_ = true;
        QMetaObject::invokeMethod(
            &Calls_,
            [this] {
                Queued_ = false;
                SendPending();
            },
            Qt::QueuedConnection);
    }
    return true;
}

void KWinWindowScripts::SendPending() {
    if (Sending_ || Pending_.empty()) return;
    const QString file = File(kKWinChangesPluginName);
    KWinScriptJob job;
    // Emptied here, so that changes asked for while this script is under way gather for the next
    // one.
    job.Changes = std::exchange(Pending_, {});
    if (!Write(file.toStdString(), KippwerkScriptText(Scripting_.Generation(), job, Callee_)))
        return;
    Sending_ = true;
    Scripting_.RunOnce(file, Plugin(kKWinChangesPluginName), &Calls_,
                       [this](std::optional<QString> error) {
                           if (error)
                               std::cerr << "kippwerk: " << error->toStdString()
                                         << "; Fenster bleiben, wie sie sind\n";
                           Sent();
                       });
}

void KWinWindowScripts::Sent() {
    // Cleared first, or SendPending would return at once. The file goes only when nothing is
    // pending, because the next script is written to the same one.
    Sending_ = false;
    if (!Pending_.empty()) return SendPending();
    Remove(File(kKWinChangesPluginName));
}

bool KWinWindowScripts::Stop(std::chrono::milliseconds timeout) {
    // One deadline serves both waits: of five seconds, a first wait of three leaves two for the
    // unload.
    const auto end = std::chrono::steady_clock::now() + timeout;
    const auto left = [&end] {
        return std::max(std::chrono::milliseconds(0),
                        std::chrono::duration_cast<std::chrono::milliseconds>(
                            end - std::chrono::steady_clock::now()));
    };
    // A report script still loading would be left behind by an unload asked now.
    bool settled = RunLoopUntil([this] { return !Queued_ && !Sending_ && Open_ == 0; }, left());
    if (Reporting_) {
        ++Open_;
        Scripting_.Unload(Plugin(kKWinWindowsPluginName), &Calls_, [this](bool unloaded) {
            --Open_;
            Reporting_ = !unloaded;
            if (!unloaded)
                std::cerr << "kippwerk: das KWin-Skript für die Fenster ließ sich nicht entladen\n";
            Remove(File(kKWinWindowsPluginName));
        });
    }
    // The wait stands left of the && on purpose: the other way round, a first wait that timed out
    // would skip it.
    settled = RunLoopUntil([this] { return Open_ == 0; }, left()) && settled;
    return settled && !Reporting_;
}

}  // namespace kippwerk
