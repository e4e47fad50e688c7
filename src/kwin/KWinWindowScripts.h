#pragma once
// The windows for the rules through KWin: a script that reports every
// application window to Kippwerk's service for as long as Kippwerk runs, and
// short scripts that carry Kippwerk's own changes to windows (KWin scripts
// cannot be called). The changes made in one turn of the event loop go
// together in one script; one such script at a time, the next once it is
// unloaded. Nothing runs while nothing changes.

#include <QObject>
#include <chrono>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "KWinScript.h"
#include "KWinScripting.h"

namespace kippwerk {

class KWinWindowScripts {
  public:
    // The scripts are written to `folder`; the report script calls `callee`.
    KWinWindowScripts(KWinScripting& scripting, std::filesystem::path folder, KWinCallee callee);
    // Unloads what is still loaded (waits a few seconds at most for KWin).
    ~KWinWindowScripts();
    KWinWindowScripts(const KWinWindowScripts&) = delete;
    KWinWindowScripts& operator=(const KWinWindowScripts&) = delete;

    // Loads the report script: every window is reported at once, then each change.
    void Start();
    // A KWin that took over from one that went gets the report script anew;
    // changes for the windows of the one that went are dropped.
    void KWinRestarted();
    // Asks for a window's keep-above state; false when there is nowhere to
    // write the script.
    bool Send(const std::string& id, bool above);
    // Unloads the report script once the changes asked for are given; runs the
    // event loop until KWin has them all, `timeout` at most. True when settled.
    bool Stop(std::chrono::milliseconds timeout);

  private:
    void SendPending();
    void Sent();
    QString File(std::string_view name) const;

    KWinScripting& Scripting_;
    std::filesystem::path Folder_;
    KWinCallee Callee_;
    // Changes asked for and not yet sent, one per window, in the order asked.
    std::vector<std::pair<std::string, bool>> Pending_;
    bool Queued_ = false;
    bool Sending_ = false;
    // Whether the report script may be loaded in KWin; calls still open for it.
    bool Reporting_ = false;
    int Open_ = 0;
    // Owns every open call: none of them outlives this.
    QObject Calls_;
};

}  // namespace kippwerk
