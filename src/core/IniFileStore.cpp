#include "IniFileStore.h"

#include <fstream>
#include <random>
#include <sstream>

#include "FileText.h"
#include "IniDocument.h"

namespace kippwerk {

namespace fs = std::filesystem;

namespace {

std::string TemporaryPrefix(const fs::path& target) {
    return "." + target.filename().string() + ".tmp-";
}

fs::path TemporaryBeside(const fs::path& target) {
    std::random_device random;
    std::ostringstream name;
    name << TemporaryPrefix(target) << std::hex << random() << random();
    return target.parent_path() / name.str();
}

// A process killed while it wrote leaves its temporary file behind; the next
// write of the same file clears them away.
void RemoveLeftTemporaries(const fs::path& target) {
    std::error_code error;
    const std::string prefix = TemporaryPrefix(target);
    const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
    for (const auto& entry : fs::directory_iterator(dir, error)) {
        if (entry.path().filename().string().starts_with(prefix) && entry.is_regular_file(error) &&
            !entry.is_symlink(error))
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
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream contents;
    contents << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return std::move(contents).str();
}

bool ReplaceFileAtomically(const fs::path& path, std::string_view contents) {
    std::error_code error;
    // Through links to the file they name, so that the links stay; a dangling
    // link gets its file.
    fs::path target = path;
    for (int hops = 0; fs::is_symlink(fs::symlink_status(target, error)); ++hops) {
        const fs::path next = fs::read_symlink(target, error);
        if (error || hops == 40) return false;
        target = next.is_absolute() ? next : target.parent_path() / next;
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

    RemoveLeftTemporaries(target);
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
    const auto bytes = ReadWholeFile(Path_);
    const auto text = bytes ? DecodeFileText(*bytes) : std::nullopt;
    if (!text) return {};
    return IniDocument(text->Utf8).Get(section, key).value_or(std::string());
}

bool IniFileStore::WriteString(std::string_view section, std::string_view key,
                               std::string_view value) {
    std::error_code error;
    const bool exists = fs::exists(Path_, error);
    const auto bytes = ReadWholeFile(Path_);
    // An existing file that cannot be read, or not understood, must not be
    // replaced by a new one.
    if (exists && !bytes) return false;
    auto text = DecodeFileText(bytes.value_or(std::string()));
    if (!text) return false;
    IniDocument document(text->Utf8);
    document.Set(section, key, value);
    text->Utf8 = document.Text();
    return ReplaceFileAtomically(Path_, EncodeFileText(*text));
}

}  // namespace kippwerk
