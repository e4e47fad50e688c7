/*
 * Keeps each autostart value as a .desktop file in the user's or the first system-wide autostart
 * directory; Open yields a key only for a directory it can write to.
 */
#include "XdgAutostart.h"

#include <unistd.h>

#include <system_error>

#include "DesktopEntry.h"
#include "XdgPaths.h"

namespace kippwerk {

std::unique_ptr<IAutostartKey> XdgAutostartStore::Open(bool allUsers) {
    const auto directory = (allUsers ? FirstConfigDir() : ConfigHome()) / "autostart";
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    // Also covers a failed creation, as a missing directory fails here; adding files needs both
    // write and search permission.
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
