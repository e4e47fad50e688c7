#pragma once
// Follows the settings file on the disk through inotify: an edit in place, and
// a save that replaces the file by a rename (this program's own, and many
// editors'), which leaves a watch on the old file behind. So the folder is
// watched too, and the file's watch is taken anew after each replacement.

#include <QFileSystemWatcher>
#include <filesystem>
#include <functional>

namespace kippwerk {

class SettingsFileWatch {
  public:
    SettingsFileWatch(std::filesystem::path file, std::function<void()> changed);
    SettingsFileWatch(const SettingsFileWatch&) = delete;
    SettingsFileWatch& operator=(const SettingsFileWatch&) = delete;

  private:
    // Watches the file and its folder where they exist; while the folder is
    // missing, its parent, to learn of the folder's coming.
    void Rewatch();
    void Changed();

    std::filesystem::path File_;
    std::function<void()> Changed_;
    QFileSystemWatcher Watcher_;
};

}  // namespace kippwerk
