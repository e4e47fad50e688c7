#pragma once
// Starting at logon: one named text value in a per-user or a machine-wide store.

#include <cstdint>
#include <memory>
#include <string>

namespace kippwerk {

// An opened store; closed when destroyed.
class IAutostartKey {
  public:
    virtual ~IAutostartKey() = default;
    // False when the value could not be written.
    virtual bool SetValue(const std::string& name, const std::string& data) = 0;
    // A missing value is no failure; the outcome is not needed.
    virtual void DeleteValue(const std::string& name) = 0;
};

class IAutostartStore {
  public:
    virtual ~IAutostartStore() = default;
    // Opens (creating it when missing) the machine-wide or the per-user store;
    // null when it cannot be opened, for instance for lack of rights.
    virtual std::unique_ptr<IAutostartKey> Open(bool allUsers) = 0;
    // Where the store lives, as the user would look for it (a folder, a registry key).
    virtual std::string Location(bool allUsers) const = 0;
    // The machine-wide store cannot be changed: keeps an entry there from
    // starting the program for this user, where the platform has a way; else
    // (and here) only the current user's entry goes. False when hiding failed.
    virtual bool HideMachineEntry(const std::string& name);
};

// True when the value was written.
bool AddAutostartEntry(IAutostartStore& store, const std::string& Name, const std::string& Command,
                       bool AllUsers) noexcept;
// True when the store could be opened, whatever the deletion gave.
bool RemoveAutostartEntry(IAutostartStore& store, const std::string& Name, bool AllUsers) noexcept;

// Brings both stores in line with a mode: 0 none, 1 current user, 2 all users.
// False when the mode's entry could not be written; the stores are then left
// as they were for mode 2 (the earlier entry still starts the program).
bool ApplyAutostartMode(IAutostartStore& store, std::uint8_t mode, const std::string& name,
                        const std::string& command);

// The Windows Run value's data: the path in double quotes.
std::string QuotedCommand(const std::string& executablePath);

}  // namespace kippwerk
