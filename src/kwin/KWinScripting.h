#pragma once
// KWin's scripting service on the session bus: loading, running and
// unloading Kippwerk's script, in the spelling of the running Plasma. The
// calls return at once and hand their outcome on from the event loop, so
// that a slow KWin never stalls the tray. They are done one after the other:
// Plasma 5 numbers a new script by the count of scripts loaded, so a script
// unloaded while a later one stays lends its number to the next, whose run
// then reaches the later one instead. Done in turn, Kippwerk's scripts go in
// the reverse order they came, and no number is lent.

#include <QObject>
#include <QString>
#include <deque>
#include <functional>
#include <optional>

#include "KWinScript.h"

namespace kippwerk {

class KWinScripting {
  public:
    // Asks the compositor which generation it is (before the tray is up).
    KWinScripting();

    KWinGeneration Generation() const { return Generation_; }

    // Loads the script file under Kippwerk's plugin name and runs it; a
    // script of that name already loaded (left by a killed Kippwerk) is
    // replaced. `done` gets the error text when it fails, nullopt when the
    // script runs; nothing when `context` is gone first.
    void Load(const QString& file, const QString& pluginName, QObject* context,
              std::function<void(std::optional<QString>)> done);
    // Unloads the script of that name; `done` gets true when none is left loaded.
    void Unload(const QString& pluginName, QObject* context, std::function<void(bool)> done);
    // Loads the script, runs it and unloads it again, in one turn: for a
    // script that is done once it has run. `done` as for Load.
    void RunOnce(const QString& file, const QString& pluginName, QObject* context,
                 std::function<void(std::optional<QString>)> done);

  private:
    // One turn; calls `finished` once KWin is done with it.
    using Turn = std::function<void(std::function<void()> finished)>;
    void Enqueue(Turn turn);
    void Next();
    void LoadNow(const QString& file, const QString& pluginName,
                 std::function<void(std::optional<QString>)> done);
    void UnloadNow(const QString& pluginName, std::function<void(bool)> done);

    KWinGeneration Generation_ = KWinGeneration::Plasma6;
    std::deque<Turn> Turns_;
    bool Busy_ = false;
    // Owns every open call: none of them outlives this.
    QObject Calls_;
};

}  // namespace kippwerk
