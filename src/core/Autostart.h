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
};

// True when the value was written.
bool AddAutostartEntry(IAutostartStore& store, const std::string& Name, const std::string& Command,
                       bool AllUsers) noexcept;
// True when the store could be opened, whatever the deletion gave.
bool RemoveAutostartEntry(IAutostartStore& store, const std::string& Name, bool AllUsers) noexcept;

// Brings both stores in line with a mode: 0 none, 1 current user, 2 all users.
void ApplyAutostartMode(IAutostartStore& store, std::uint8_t mode, const std::string& name,
                        const std::string& command);

// The Windows Run value's data: the path in double quotes.
std::string QuotedCommand(const std::string& executablePath);

}  // namespace kippwerk
