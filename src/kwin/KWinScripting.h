#pragma once
// KWin's scripting service on the session bus: loading, running and
// unloading Kippwerk's script, in the spelling of the running Plasma. The
// calls return at once and hand their outcome on from the event loop, so
// that a slow KWin never stalls the tray.

#include <QObject>
#include <QString>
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

  private:
    KWinGeneration Generation_ = KWinGeneration::Plasma6;
};

}  // namespace kippwerk
