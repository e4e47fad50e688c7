#include "AtomicFile.h"

#include <fstream>
#include <random>
#include <sstream>

namespace kippwerk {

namespace fs = std::filesystem;

namespace {

std::string TemporaryPrefix(const fs::path& target) {
    return "." + target.filename().string() + ".tmp-";
}

// ".<file>.tmp-<writer>-<random>": two writers of one file never share a name.
fs::path TemporaryBeside(const fs::path& target, const std::string& writer) {
    std::random_device random;
    std::ostringstream name;
    name << TemporaryPrefix(target) << writer << '-' << std::hex << random() << random();
    return target.parent_path() / name.str();
}

fs::path FolderOf(const fs::path& target) {
    return target.has_parent_path() ? target.parent_path() : fs::path(".");
}

// A process killed while it wrote leaves its temporary file behind; the next
// write of the same file clears them away, but never the file of a writer that
// still runs: it is about to rename it into place.
void RemoveLeftTemporaries(const fs::path& target, const IDurableDisk& disk) {
    std::error_code error;
    const std::string prefix = TemporaryPrefix(target);
    for (const auto& entry : fs::directory_iterator(FolderOf(target), error)) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with(prefix) || !entry.is_regular_file(error) || entry.is_symlink(error))
            continue;
        const std::string_view rest = std::string_view(name).substr(prefix.size());
        const auto dash = rest.find('-');
        if (dash != std::string_view::npos && disk.WriterAlive(rest.substr(0, dash))) continue;
        fs::remove(entry.path(), error);
    }
}

// Opening for appending asks the system whether this user may write the file,
// without changing it.
bool MayWrite(const fs::path& file) {
    std::ofstream probe(file, std::ios::binary | std::ios::app);
    return probe.is_open();
}

}  // namespace

std::optional<std::string> ReadWholeFile(const fs::path& path) {
    std::error_code error;
    if (!fs::is_regular_file(path, error)) return std::nullopt;
    const auto size = fs::file_size(path, error);
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    // One read of the size the file has; a file that grows meanwhile is read on.
    std::string contents(error ? 0 : static_cast<std::size_t>(size), '\0');
    in.read(contents.data(), static_cast<std::streamsize>(contents.size()));
    contents.resize(static_cast<std::size_t>(in.gcount()));
    if (in.bad()) return std::nullopt;
    if (in) {
        std::ostringstream rest;
        rest << in.rdbuf();
        contents += std::move(rest).str();
    }
    if (in.bad()) return std::nullopt;
    return contents;
}

WriteResult ReplaceFileAtomically(const fs::path& path, std::string_view contents,
                                  IDurableDisk& disk) {
    std::error_code error;
    // Through links to the file they name, so that the links stay; a dangling
    // link gets its file.
    fs::path target = path;
    for (int hops = 0; fs::is_symlink(fs::symlink_status(target, error)); ++hops) {
        const fs::path next = fs::read_symlink(target, error);
        if (error || hops == 40) return WriteResult::Failed;
        target = next.is_absolute() ? next : target.parent_path() / next;
    }

    const fs::file_status status = fs::status(target, error);
    const bool exists = fs::exists(status);
    // Cannot even look.
    if (!exists && status.type() != fs::file_type::not_found) return WriteResultOf(error);
    error.clear();
    if (exists && !fs::is_regular_file(status)) return WriteResult::Failed;
    if (exists && !MayWrite(target)) return WriteResult::ReadOnlyFile;
    if (!exists && target.has_parent_path()) {
        fs::create_directories(target.parent_path(), error);
        if (error) return WriteResultOf(error);
    }

    RemoveLeftTemporaries(target, disk);
    const fs::path temporary = TemporaryBeside(target, disk.WriterName());
    error = disk.WriteNewFile(temporary, contents);
    if (!error && exists)
        fs::permissions(temporary, status.permissions(), fs::perm_options::replace, error);
    if (!error) fs::rename(temporary, target, error);
    if (error) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        return WriteResultOf(error);
    }
    // Without this the rename may not outlive a power cut, though the new bytes would.
    return disk.SyncFolder(FolderOf(target)) ? WriteResult::Written : WriteResult::Failed;
}

}  // namespace kippwerk
