#pragma once
// Autostart through the Run key of the current user's or the machine's hive.

#include "Autostart.h"

namespace kippwerk {

// Deletes the all-users value of that name from the registry view of the
// other build (see RegistryView.h); quiet when there is none or no right to.
void RemoveFromOtherBuildsView(const std::string& name);

class RunKeyStore : public IAutostartStore {
  public:
    std::unique_ptr<IAutostartKey> Open(bool allUsers) override;
    // `command` is the value's data; a path differing only in letter case is the same.
    AutostartEntry Inspect(bool allUsers, const std::string& name,
                           const std::string& command) const override;
    std::string Location(bool allUsers) const override;
    // An all-users value of the other build would start the program for everybody.
    void RemoveStrayEntries(const std::string& name) override { RemoveFromOtherBuildsView(name); }
};

}  // namespace kippwerk
