/*
 * Brings the per-user and machine-wide autostart entries in line with a mode, and reads the mode
 * back from them. ApplyStoredAutostartMode inspects first and leaves a usable entry alone;
 * otherwise it hands over to ApplyAutostartMode, which writes or deletes without looking. Writes
 * report why and in which store they failed, while removals mostly go unreported. The order of
 * write and removal decides what still starts after a refusal.
 */
#include "Autostart.h"

namespace kippwerk {

namespace {

constexpr bool kAllUsers = true;
constexpr bool kCurrentUser = false;

// Exceptions from the store end here as Failed; one that escaped a noexcept function would
// terminate the program.
std::optional<AutostartFailure> Add(IAutostartStore& store, const std::string& name,
                                    const std::string& command, bool allUsers) noexcept {
    try {
        const std::unique_ptr<IAutostartKey> key = store.Open(allUsers);
        if (!key) return AutostartFailure{WriteResult::NoRights, allUsers};
        const WriteResult result = key->SetValue(name, command);
        if (result == WriteResult::Written) return std::nullopt;
        return AutostartFailure{result, allUsers};
    } catch (...) {
        return AutostartFailure{WriteResult::Failed, allUsers};
    }
}

std::optional<AutostartFailure> Hide(IAutostartStore& store, const std::string& name) noexcept {
    try {
        return store.HideMachineEntry(name);
    } catch (...) {
        return AutostartFailure{WriteResult::Failed, kCurrentUser};
    }
}

}  // namespace

bool AddAutostartEntry(IAutostartStore& store, const std::string& Name, const std::string& Command,
                       bool AllUsers) noexcept {
    // An empty optional means written, so the negation gives true on success.
    return !Add(store, Name, Command, AllUsers);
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

std::optional<AutostartFailure> IAutostartStore::HideMachineEntry(const std::string& name) {
    RemoveAutostartEntry(*this, name, kCurrentUser);
    // Only Present is read, so an empty command will do.
    if (!Inspect(kAllUsers, name, {}).Present) return std::nullopt;
    return AutostartFailure{WriteResult::NoRights, kAllUsers};
}

std::optional<AutostartFailure> ApplyAutostartMode(IAutostartStore& store, std::uint8_t mode,
                                                   const std::string& name,
                                                   const std::string& command) {
    switch (mode) {
        case 1:
            // The user's entry also stands in for a machine-wide one of the same name.
            RemoveAutostartEntry(store, name, kAllUsers);
            // This result alone decides success; the removal above may fail unnoticed, for lack of
            // rights say.
            return Add(store, name, command, kCurrentUser);
        case 2:
            // Written first: a refusal must leave the user's entry starting the program.
            if (auto failure = Add(store, name, command, kAllUsers)) return failure;
            RemoveAutostartEntry(store, name, kCurrentUser);
            return std::nullopt;
        default:
            // Every mode but 1 and 2 lands here, 7 as well as 0. When the machine-wide store
            // cannot be opened, Hide decides about the user's entry too, and the removal below is
            // skipped.
            if (!RemoveAutostartEntry(store, name, kAllUsers)) return Hide(store, name);
            // A user's store that cannot be opened holds no entry either.
            RemoveAutostartEntry(store, name, kCurrentUser);
            return std::nullopt;
    }
}

std::optional<AutostartFailure> ApplyStoredAutostartMode(IAutostartStore& store, std::uint8_t mode,
                                                         const std::string& name,
                                                         const std::string& command) {
    try {
        if (mode == 1) {
            const AutostartEntry user = store.Inspect(kCurrentUser, name, command);
            // Enabled is not asked here, unlike in mode 2: a user entry with StartsCommand true
            // and Enabled false is left alone, so switching it off on the desktop survives the
            // next start.
            if (user.StartsCommand || user.NamesExistingProgram) {
                RemoveAutostartEntry(store, name, kAllUsers);
                return std::nullopt;
            }
        }
        if (mode == 2) {
            const AutostartEntry machine = store.Inspect(kAllUsers, name, command);
            // A switched-off machine-wide entry fails this test and is written again below.
            if (machine.Enabled && (machine.StartsCommand || machine.NamesExistingProgram)) {
                RemoveAutostartEntry(store, name, kCurrentUser);
                return std::nullopt;
            }
        }
    } catch (...) {
        // A store that cannot be read is written as at a click.
    }
    // Only a mode that must be put in force clears entries outside both stores.
    store.RemoveStrayEntries(name);
    return ApplyAutostartMode(store, mode, name, command);
}

std::uint8_t AutostartModeInForce(const IAutostartStore& store, const std::string& name,
                                  const std::string& command) {
    // An entry starts something when it is switched on and names a program that is there.
    const auto starts = [](const AutostartEntry& entry) {
        return entry.Present && entry.Enabled &&
               (entry.StartsCommand || entry.NamesExistingProgram);
    };
    try {
        const AutostartEntry user = store.Inspect(kCurrentUser, name, command);
        if (starts(user)) return 1;
        // With a user entry that is present but switched off and a machine-wide entry that starts,
        // the result is 0 where the user's overrides and 2 where it does not.
        if (user.Present && store.UserEntryOverridesMachine()) return 0;
        return starts(store.Inspect(kAllUsers, name, command)) ? 2 : 0;
    } catch (...) {
        return 0;
    }
}

std::string QuotedCommand(const std::string& executablePath) {
    return "\"" + executablePath + "\"";
}

}  // namespace kippwerk
