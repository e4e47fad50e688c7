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

void ApplyAutostartMode(IAutostartStore& store, std::uint8_t mode, const std::string& name,
                        const std::string& command) {
    constexpr bool kAllUsers = true;
    constexpr bool kCurrentUser = false;
    switch (mode) {
        case 1:
            RemoveAutostartEntry(store, name, kAllUsers);
            AddAutostartEntry(store, name, command, kCurrentUser);
            break;
        case 2:
            RemoveAutostartEntry(store, name, kCurrentUser);
            AddAutostartEntry(store, name, command, kAllUsers);
            break;
        default:
            RemoveAutostartEntry(store, name, kAllUsers);
            RemoveAutostartEntry(store, name, kCurrentUser);
            break;
    }
}

std::string QuotedCommand(const std::string& executablePath) {
    return "\"" + executablePath + "\"";
}

}  // namespace kippwerk
