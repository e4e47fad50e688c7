#include "Autostart.h"

namespace kippwerk {

bool AddAutostartEntry(IAutostartStore& store, const std::string& Name, const std::string& Command,
                       bool AllUsers) noexcept {
    try {
        const std::unique_ptr<IAutostartKey> key = store.Open(AllUsers);
        return key && key->SetValue(Name, Command);
    } catch (...) {
        return false;
    }
}

bool RemoveAutostartEntry(IAutostartStore& store, const std::string& Name, bool AllUsers) noexcept {
    try {
        const std::unique_ptr<IAutostartKey> key = store.Open(AllUsers);
        if (!key) return false;
        key->DeleteValue(Name);
        return true;
    } catch (...) {
        return false;
    }
}

bool IAutostartStore::HideMachineEntry(const std::string& name) {
    RemoveAutostartEntry(*this, name, false);
    return true;
}

bool ApplyAutostartMode(IAutostartStore& store, std::uint8_t mode, const std::string& name,
                        const std::string& command) {
    constexpr bool kAllUsers = true;
    constexpr bool kCurrentUser = false;
    switch (mode) {
        case 1:
            // The user's entry also stands in for a machine-wide one of the same name.
            RemoveAutostartEntry(store, name, kAllUsers);
            return AddAutostartEntry(store, name, command, kCurrentUser);
        case 2:
            // Written first: a refusal must leave the user's entry starting the program.
            if (!AddAutostartEntry(store, name, command, kAllUsers)) return false;
            RemoveAutostartEntry(store, name, kCurrentUser);
            return true;
        default:
            if (!RemoveAutostartEntry(store, name, kAllUsers)) {
                try {
                    return store.HideMachineEntry(name);
                } catch (...) {
                    return false;
                }
            }
            // A user's store that cannot be opened holds no entry either.
            RemoveAutostartEntry(store, name, kCurrentUser);
            return true;
    }
}

std::string QuotedCommand(const std::string& executablePath) {
    return "\"" + executablePath + "\"";
}

}  // namespace kippwerk
