/*
 * Turns autostart requests into desktop entry files in one of two directories, the user's or
 * everybody's, as `allUsers` chooses. Inspect only reads; writing goes through the key that Open
 * returns for one directory, or through HideMachineEntry, which puts a hidden entry into the
 * user's directory. Both write with ReplaceFileAtomically on the store's disk, held by reference,
 * so it must outlive the store and its keys.
 */
#include "XdgAutostart.h"

#include <unistd.h>

#include <system_error>

#include "DesktopEntry.h"
#include "XdgPaths.h"

namespace kippwerk {

namespace {

std::filesystem::path AutostartDir(bool allUsers) {
    return (allUsers ? FirstConfigDir() : ConfigHome()) / "autostart";
}

}  // namespace

std::string XdgAutostartStore::Location(bool allUsers) const {
    return AutostartDir(allUsers).string();
}

AutostartEntry XdgAutostartStore::Inspect(bool allUsers, const std::string& name,
                                          const std::string& command) const {
    const auto path = AutostartDir(allUsers) / (name + ".desktop");
    std::error_code error;
    AutostartEntry entry;
    entry.Present = std::filesystem::exists(path, error);
    // exists() also gives false on an error, so a path that cannot be looked up counts as absent;
    // the other fields keep their defaults.
    if (!entry.Present) return entry;
    // An entry that cannot be read cannot start anything either.
    const auto text = ReadWholeFile(path);
    if (!text) return entry;
    const DesktopEntryStart start = ReadDesktopEntryStart(*text);
    entry.Enabled = !start.Disabled && start.Program.has_value();
    entry.StartsCommand = start.Program && *start.Program == DesktopEntryExecProgram(command);
    // A bare name is looked up in the PATH at logon: taken to be there.
    entry.NamesExistingProgram = start.Program && (start.Program->find('/') == std::string::npos ||
                                                   std::filesystem::exists(*start.Program, error));
    return entry;
}

std::optional<AutostartFailure> XdgAutostartStore::HideMachineEntry(const std::string& name) {
    std::error_code error;
    const auto machineEntry = AutostartDir(true) / (name + ".desktop");
    if (!std::filesystem::exists(machineEntry, error))
        return IAutostartStore::HideMachineEntry(name);
    // Called for its side effect: the user's directory is made and tested for writing, and the key
    // is dropped.
    if (!Open(false)) return AutostartFailure{WriteResult::NoRights, false};
    const WriteResult result = ReplaceFileAtomically(AutostartDir(false) / (name + ".desktop"),
                                                     HiddenDesktopEntry(name), Disk_);
    if (result == WriteResult::Written) return std::nullopt;
    return AutostartFailure{result, false};
}

std::unique_ptr<IAutostartKey> XdgAutostartStore::Open(bool allUsers) {
    const auto directory = AutostartDir(allUsers);
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    // This test decides alone, so the error above can go unread: adding or removing a file needs
    // write and search rights, and a directory that is still missing fails here too.
    if (access(directory.c_str(), W_OK | X_OK) != 0) return nullptr;
    return std::make_unique<XdgAutostartKey>(directory, Disk_);
}

std::filesystem::path XdgAutostartKey::EntryPath(const std::string& name) const {
    return Directory_ / (name + ".desktop");
}

WriteResult XdgAutostartKey::SetValue(const std::string& name, const std::string& data) {
    return ReplaceFileAtomically(EntryPath(name), AutostartDesktopEntry(name, data), Disk_);
}

void XdgAutostartKey::DeleteValue(const std::string& name) {
    std::error_code error;
    // The overload with an error code does not throw; a missing entry is no error.
    std::filesystem::remove(EntryPath(name), error);
}

}  // namespace kippwerk
