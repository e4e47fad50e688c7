/*
 * Keeps file system watches matched to what exists on disk and reports changes through a callback.
 * Each event first renews the watches, then runs the callback. Since the folder is watched too, a
 * change to another entry in it also runs the callback.
 */
#include "SettingsFileWatch.h"

#include <QString>

namespace kippwerk {

namespace {

QString PathText(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

}  // namespace

SettingsFileWatch::SettingsFileWatch(std::filesystem::path file, std::function<void()> changed)
    : File_(std::move(file)), Changed_(std::move(changed)) {
    QObject::connect(&Watcher_, &QFileSystemWatcher::fileChanged, &Watcher_,
                     [this](const QString&) { Changed(); });
    QObject::connect(&Watcher_, &QFileSystemWatcher::directoryChanged, &Watcher_,
                     [this](const QString&) { Changed(); });
    Rewatch();
}

void SettingsFileWatch::Rewatch() {
    const std::filesystem::path folder = File_.parent_path();
    const QString fileText = PathText(File_);
    const QString parentText = PathText(folder.parent_path());
    // The file's watch may still hold the file that a rename replaced: taken anew.
    if (Watcher_.files().contains(fileText)) Watcher_.removePath(fileText);
    std::error_code error;
    // The error code overload does not throw; a folder that cannot be examined counts as missing.
    if (!std::filesystem::is_directory(folder, error)) {
        if (!Watcher_.directories().contains(parentText)) Watcher_.addPath(parentText);
        return;
    }
    if (Watcher_.directories().contains(parentText)) Watcher_.removePath(parentText);
    if (!Watcher_.directories().contains(PathText(folder))) Watcher_.addPath(PathText(folder));
    // A file not there yet is picked up later, when its creation changes the folder.
    if (std::filesystem::is_regular_file(File_, error)) Watcher_.addPath(fileText);
}

void SettingsFileWatch::Changed() {
    // Watches come first, so a change made while the callback runs is noticed.
    Rewatch();
    Changed_();
}

}  // namespace kippwerk
