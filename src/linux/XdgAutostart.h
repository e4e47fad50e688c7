#pragma once
// Autostart through desktop entries in the XDG autostart directories: the
// user's in $XDG_CONFIG_HOME/autostart, everybody's in the first directory of
// $XDG_CONFIG_DIRS.

#include <filesystem>

#include "AtomicFile.h"
#include "Autostart.h"

namespace kippwerk {

class XdgAutostartStore : public IAutostartStore {
  public:
    explicit XdgAutostartStore(IDurableDisk& disk) : Disk_(disk) {}
    // Null when the directory cannot be created or written.
    std::unique_ptr<IAutostartKey> Open(bool allUsers) override;
    // `command` is an Exec value; the entry starts it when it names the same program.
    AutostartEntry Inspect(bool allUsers, const std::string& name,
                           const std::string& command) const override;
    std::string Location(bool allUsers) const override;
    bool UserEntryOverridesMachine() const override { return true; }
    // A user's entry with Hidden=true keeps an everybody's entry of the same
    // name from starting; written only while such an entry exists.
    std::optional<AutostartFailure> HideMachineEntry(const std::string& name) override;

  private:
    IDurableDisk& Disk_;
};

// One autostart directory: a value is the file <name>.desktop.
class XdgAutostartKey : public IAutostartKey {
  public:
    XdgAutostartKey(std::filesystem::path directory, IDurableDisk& disk)
        : Directory_(std::move(directory)), Disk_(disk) {}
    // `data` is the entry's Exec value.
    WriteResult SetValue(const std::string& name, const std::string& data) override;
    void DeleteValue(const std::string& name) override;

  private:
    std::filesystem::path EntryPath(const std::string& name) const;

    std::filesystem::path Directory_;
    IDurableDisk& Disk_;
};

}  // namespace kippwerk
