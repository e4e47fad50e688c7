#pragma once
// Autostart through the Run key of the current user's or the machine's hive.

#include "Autostart.h"

namespace kippwerk {

class RunKeyStore : public IAutostartStore {
  public:
    std::unique_ptr<IAutostartKey> Open(bool allUsers) override;
    std::string Location(bool allUsers) const override;
};

}  // namespace kippwerk
