#pragma once
// Autostart through the Run key of the current user's or the machine's hive.

#include "Autostart.h"

namespace kippwerk {

class RunKeyStore : public IAutostartStore {
  public:
    std::unique_ptr<IAutostartKey> Open(bool allUsers) override;
    std::string Location(bool allUsers) const override;
};

// Deletes the all-users value of that name from the registry view of the
// other build (see RegistryView.h); quiet when there is none or no right to.
void RemoveFromOtherBuildsView(const std::string& name);

}  // namespace kippwerk
