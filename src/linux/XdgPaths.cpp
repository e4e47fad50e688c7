/*
 * Works out the program's directories from the environment at each call, with a fallback where a
 * variable is unset or not absolute. The file paths build on ConfigHome, which itself falls back
 * on the home directory. PrivateDirectory is the one function here that creates something.
 */
#include "XdgPaths.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

namespace kippwerk {
namespace {

// An absolute path from the environment; relative ones are to be ignored.
std::filesystem::path AbsoluteFromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    if (!value || value[0] != '/') return {};
    return value;
}

std::filesystem::path HomeDir() {
    if (auto home = AbsoluteFromEnvironment("HOME"); !home.empty()) return home;
    // Without a usable HOME the user database decides, and the root directory is the last resort.
    const passwd* entry = getpwuid(getuid());
    return entry && entry->pw_dir ? entry->pw_dir : "/";
}

}  // namespace

std::filesystem::path ConfigHome() {
    if (auto dir = AbsoluteFromEnvironment("XDG_CONFIG_HOME"); !dir.empty()) return dir;
    return HomeDir() / ".config";
}

std::filesystem::path SettingsPath(const std::string& title) {
    return ConfigHome() / (title + ".ini");
}

std::filesystem::path FirstConfigDir() {
    const char* value = std::getenv("XDG_CONFIG_DIRS");
    const std::string dirs = value ? value : "";
    // Without a colon find gives npos and the whole text is taken; ":/opt/xdg" gives an empty
    // first part and so the default.
    const std::string first = dirs.substr(0, dirs.find(':'));
    if (first.empty() || first[0] != '/') return "/etc/xdg";
    return first;
}

std::filesystem::path PrivateDirectory(const std::filesystem::path& dir) {
    // The result is ignored because the directory normally exists after the first start; the check
    // below decides.
    mkdir(dir.c_str(), 0700);
    // Another user may have made it first, or planted a link there.
    struct stat info {};
    // lstat does not follow a link, so a link fails S_ISDIR. Mode 0750 is refused as well: 0750 &
    // 077 is 050.
    if (lstat(dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid() ||
        (info.st_mode & 077) != 0)
        return {};
    return dir;
}

std::filesystem::path RuntimeDir() {
    if (auto dir = AbsoluteFromEnvironment("XDG_RUNTIME_DIR"); !dir.empty()) return dir;
    return PrivateDirectory("/tmp/kippwerk-" + std::to_string(getuid()));
}

std::string ExecutablePath() {
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : path.string();
}

}  // namespace kippwerk
