#include "TakenDownMarks.h"

#include <fstream>
#include <system_error>

#include "AtomicFile.h"

namespace kippwerk {

TakenDownMarks::TakenDownMarks(std::filesystem::path file) : File_(std::move(file)) {
    const auto text = ReadWholeFile(File_);
    if (!text) return;
    std::size_t start = 0;
    while (start < text->size()) {
        std::size_t end = text->find('\n', start);
        if (end == std::string::npos) end = text->size();
        if (end > start) Ids_.insert(text->substr(start, end - start));
        start = end + 1;
    }
}

bool TakenDownMarks::Set(const std::string& id, bool taken) {
    const bool changed = taken ? Ids_.insert(id).second : Ids_.erase(id) > 0;
    return !changed || Save();
}

// A new file renamed over the old one: a Kippwerk killed meanwhile leaves the
// old marks or the new ones. The runtime folder lives in memory, so nothing
// waits for a disk.
bool TakenDownMarks::Save() const {
    std::filesystem::path part = File_;
    part += ".neu";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        for (const std::string& id : Ids_) out << id << '\n';
        out.flush();
        if (!out) return false;
    }
    std::error_code error;
    std::filesystem::rename(part, File_, error);
    if (error) std::filesystem::remove(part, error);
    return !error;
}

}  // namespace kippwerk
