#pragma once
// Which windows the user took down, by the ids a compositor's helper gives
// them, in a file that outlives Kippwerk but not the session (the runtime
// folder): a restart of Kippwerk then raises none of them. The ids are never
// used again for another window within a session (KWin's UUIDs, Mutter's
// window ids).

#include <filesystem>
#include <set>
#include <string>

namespace kippwerk {

class TakenDownMarks {
  public:
    // Reads the file; a missing or unreadable one holds no mark.
    explicit TakenDownMarks(std::filesystem::path file);

    bool Has(const std::string& id) const { return Ids_.contains(id); }
    // False when the file could not be written: the mark holds for this run only.
    bool Set(const std::string& id, bool taken);

  private:
    bool Save() const;

    std::filesystem::path File_;
    std::set<std::string> Ids_;
};

}  // namespace kippwerk
