#pragma once
// A reference-counted table of named 16-bit atoms, for platforms that have no
// global atoms: the same atom for the same name while it exists.

#include <cstdint>
#include <map>
#include <string>

namespace kippwerk {

class AtomTable {
  public:
    // Adds one reference; 0 when the table is full.
    std::uint16_t Add(const std::string& name);
    // Drops one reference; the atom goes with its last one. Unknown atoms are ignored.
    void Delete(std::uint16_t atom);
    // The name of a live atom, or empty.
    std::string Name(std::uint16_t atom) const;

  private:
    struct Slot {
        std::string Name;
        unsigned References;
    };
    std::map<std::uint16_t, Slot> Atoms_;
};

}  // namespace kippwerk
