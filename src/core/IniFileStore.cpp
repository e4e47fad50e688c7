#include "IniFileStore.h"

#include <fstream>
#include <random>
#include <sstream>

#include "IniDocument.h"

namespace kippwerk {

namespace fs = std::filesystem;

namespace {

fs::path TemporaryBeside(const fs::path& target) {
    std::random_device random;
    std::ostringstream name;
    name << '.' << target.filename().string() << ".tmp-" << std::hex << random() << random();
    return target.parent_path() / name.str();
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
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream contents;
    contents << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return std::move(contents).str();
}

bool ReplaceFileAtomically(const fs::path& path, std::string_view contents) {
    std::error_code error;
    // Through a link to the file it names, so that the link stays.
    fs::path target = path;
    if (fs::is_symlink(fs::symlink_status(path, error))) {
        target = fs::weakly_canonical(path, error);
        if (error) return false;
    }

    const fs::file_status status = fs::status(target, error);
    const bool exists = fs::exists(status);
    if (!exists && status.type() != fs::file_type::not_found) return false;  // cannot even look
    error.clear();
    if (exists && (!fs::is_regular_file(status) || !MayWrite(target))) return false;
    if (!exists && target.has_parent_path()) {
        fs::create_directories(target.parent_path(), error);
        if (error) return false;
    }

    const fs::path temporary = TemporaryBeside(target);
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
        out.flush();
        if (!out) {
            out.close();
            fs::remove(temporary, error);
            return false;
        }
    }
    if (exists) fs::permissions(temporary, status.permissions(), fs::perm_options::replace, error);
    if (!error) fs::rename(temporary, target, error);
    if (error) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        return false;
    }
    return true;
}

std::string IniFileStore::ReadString(std::string_view section, std::string_view key) {
    const auto text = ReadWholeFile(Path_);
    if (!text) return {};
    return IniDocument(*text).Get(section, key).value_or(std::string());
}

bool IniFileStore::WriteString(std::string_view section, std::string_view key,
                               std::string_view value) {
    std::error_code error;
    const bool exists = fs::exists(Path_, error);
    const auto text = ReadWholeFile(Path_);
    // An existing file that cannot be read must not be replaced by a new one.
    if (exists && !text) return false;
    IniDocument document(text.value_or(std::string()));
    document.Set(section, key, value);
    return ReplaceFileAtomically(Path_, document.Text());
}

}  // namespace kippwerk
