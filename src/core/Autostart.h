#pragma once
// Starting at logon: one named text value in a per-user or a machine-wide store.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "WriteResult.h"

namespace kippwerk {

// An opened store; closed when destroyed.
class IAutostartKey {
  public:
    virtual ~IAutostartKey() = default;
    virtual WriteResult SetValue(const std::string& name, const std::string& data) = 0;
    // A missing value is no failure; the outcome is not needed.
    virtual void DeleteValue(const std::string& name) = 0;
};

// What one store's entry of a name does at this user's logon.
struct AutostartEntry {
    bool Present = false;
    // It starts a program (not switched off, as a desktop's startup settings do).
    bool Enabled = false;
    // It names the program whose command was asked about.
    bool StartsCommand = false;
    // It names a program file that exists (another copy of Kippwerk, say); an
    // entry of a program that was moved or deleted names none.
    bool NamesExistingProgram = false;
    bool operator==(const AutostartEntry&) const = default;
};

// Why a mode could not be put in force, and in which store.
struct AutostartFailure {
    WriteResult Why = WriteResult::Failed;
    bool AllUsers = false;
};

class IAutostartStore {
  public:
    virtual ~IAutostartStore() = default;
    // Opens (creating it when missing) the machine-wide or the per-user store;
    // null when it cannot be opened, for instance for lack of rights.
    virtual std::unique_ptr<IAutostartKey> Open(bool allUsers) = 0;
    // Reads without changing anything; `command` as the entry would be written.
    virtual AutostartEntry Inspect(bool allUsers, const std::string& name,
                                   const std::string& command) const = 0;
    // Where the store lives, as the user would look for it (a folder, a registry key).
    virtual std::string Location(bool allUsers) const = 0;
    // True where a user's entry takes the place of a machine-wide one of the
    // same name (XDG autostart), so that the machine's does not start for them.
    virtual bool UserEntryOverridesMachine() const { return false; }
    // The machine-wide store cannot be changed: keeps an entry there from
    // starting the program for this user, where the platform has a way. Here,
    // without one: the current user's entry goes, and a machine-wide entry
    // that is there stays in force, which is a refusal. Nothing when hidden.
    virtual std::optional<AutostartFailure> HideMachineEntry(const std::string& name);
    // A stored mode is about to be put in force: entries of that name that lie
    // outside both stores (another build's view of the registry) go, quietly.
    virtual void RemoveStrayEntries(const std::string& /*name*/) {}
};

// True when the value was written.
bool AddAutostartEntry(IAutostartStore& store, const std::string& Name, const std::string& Command,
                       bool AllUsers) noexcept;
// True when the store could be opened, whatever the deletion gave.
bool RemoveAutostartEntry(IAutostartStore& store, const std::string& Name, bool AllUsers) noexcept;

// Brings both stores in line with a mode: 0 none, 1 current user, 2 all users.
// Nothing when the mode is in force; else the stores are left so that an
// earlier entry still starts the program (mode 2 refused keeps the user's).
std::optional<AutostartFailure> ApplyAutostartMode(IAutostartStore& store, std::uint8_t mode,
                                                   const std::string& name,
                                                   const std::string& command);

// The same for a mode read from the settings file at a start: where the mode
// is in force already, an entry is left as it is, so that a start rewrites
// nothing: one that starts this program (a desktop's own switch on it
// included), or one of another copy that exists (an installed copy's, seen by
// a portable one). An entry of a program that is gone is written anew.
std::optional<AutostartFailure> ApplyStoredAutostartMode(IAutostartStore& store, std::uint8_t mode,
                                                         const std::string& name,
                                                         const std::string& command);

// The mode that the stores put in force for this user: the user's own entry
// that starts a program gives 1; else a machine-wide one that starts one for
// them gives 2; else 0. An entry of a program that is gone starts nothing.
std::uint8_t AutostartModeInForce(const IAutostartStore& store, const std::string& name,
                                  const std::string& command);

// The Windows Run value's data: the path in double quotes.
std::string QuotedCommand(const std::string& executablePath);

}  // namespace kippwerk
