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

bool XdgAutostartStore::HideMachineEntry(const std::string& name) {
    std::error_code error;
    const auto machineEntry = AutostartDir(true) / (name + ".desktop");
    if (!std::filesystem::exists(machineEntry, error))
        return IAutostartStore::HideMachineEntry(name);
    const auto key = Open(false);
    return key && ReplaceFileAtomically(AutostartDir(false) / (name + ".desktop"),
                                        HiddenDesktopEntry(name), Disk_);
}

std::unique_ptr<IAutostartKey> XdgAutostartStore::Open(bool allUsers) {
    const auto directory = AutostartDir(allUsers);
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    if (access(directory.c_str(), W_OK | X_OK) != 0) return nullptr;
    return std::make_unique<XdgAutostartKey>(directory, Disk_);
}

std::filesystem::path XdgAutostartKey::EntryPath(const std::string& name) const {
    return Directory_ / (name + ".desktop");
}

bool XdgAutostartKey::SetValue(const std::string& name, const std::string& data) {
    return ReplaceFileAtomically(EntryPath(name), AutostartDesktopEntry(name, data), Disk_);
}

void XdgAutostartKey::DeleteValue(const std::string& name) {
    std::error_code error;
    std::filesystem::remove(EntryPath(name), error);
}

}  // namespace kippwerk
