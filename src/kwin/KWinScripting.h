#pragma once
// KWin's scripting service on the session bus: loading, running and
// unloading Kippwerk's script, in the spelling of the running Plasma.

#include <QString>
#include <optional>

#include "KWinScript.h"

namespace kippwerk {

class KWinScripting {
  public:
    // Asks the compositor which generation it is.
    KWinScripting();

    KWinGeneration Generation() const { return Generation_; }
    // Loads the script file under Kippwerk's plugin name and runs it; a
    // script of that name already loaded (left by a killed Kippwerk) is
    // replaced. The error text when it fails.
    std::optional<QString> Load(const QString& file, const QString& pluginName);
    // Unloads the script of that name; true when none is left loaded.
    bool Unload(const QString& pluginName);

  private:
    KWinGeneration Generation_ = KWinGeneration::Plasma6;
};

}  // namespace kippwerk
