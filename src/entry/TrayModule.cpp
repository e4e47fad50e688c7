/*
 * Finds the tray module among a few fixed places, loads it at run time and passes the program's
 * arguments to its C entry function. The first candidate that is a regular file decides: if it
 * cannot be loaded or lacks the entry, an exception is thrown and no later place is tried. Places
 * without a file are gathered for the message thrown when none is left.
 */
#include "TrayModule.h"

#include <dlfcn.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "XdgPaths.h"

namespace kippwerk {
namespace {

constexpr const char* kModuleName = KIPPWERK_TRAY_MODULE_NAME;
constexpr const char* kEntryName = "kippwerk_tray_main";

using TrayMain = int (*)(int, char**);

// As the module is opened with RTLD_NODELETE, this dlclose drops the handle but leaves the code
// mapped.
struct ModuleClose {
    void operator()(void* handle) const { dlclose(handle); }
};

}  // namespace

std::vector<std::filesystem::path> TrayModuleCandidates(const std::filesystem::path& executable) {
    const auto installed = std::filesystem::path(KIPPWERK_TRAY_MODULE_DIR) / kModuleName;
    // An unknown place of the program must not make the working folder the place of its code.
    if (!executable.is_absolute()) return {installed};
    // With /opt/k/bin as folder and a relative part such as ../lib, the second candidate becomes
    // /opt/k/lib plus the module's name.
    const std::filesystem::path folder = executable.parent_path();
    return {folder / kModuleName,
            (folder / KIPPWERK_TRAY_MODULE_FROM_BINDIR / kModuleName).lexically_normal(),
            installed};
}

int RunTrayModule(int argc, char* argv[]) {
    const auto candidates = TrayModuleCandidates(ExecutablePath());
    std::string looked;
    for (const auto& candidate : candidates) {
        std::error_code error;
        // With the error code passed in, an unreadable path counts as no file instead of throwing.
        if (!std::filesystem::is_regular_file(candidate, error)) {
            looked += (looked.empty() ? "" : ", ") + candidate.string();
            continue;
        }
        // Kept loaded to the end: the toolkit's exit handlers run from its code.
        const std::unique_ptr<void, ModuleClose> module(
            dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE));
        if (!module)
            throw std::runtime_error("der Programmteil „" + candidate.string() +
                                     "“ lässt sich nicht laden: " + dlerror());
        const auto entry = reinterpret_cast<TrayMain>(dlsym(module.get(), kEntryName));
        if (entry == nullptr)
            throw std::runtime_error("der Programmteil „" + candidate.string() +
                                     "“ ist nicht der von Kippwerk");
        return entry(argc, argv);
    }
    throw std::runtime_error(std::string("der Programmteil ") + kModuleName +
                             " fehlt (gesucht: " + looked + ")");
}

}  // namespace kippwerk
