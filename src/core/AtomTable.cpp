/*
 * Gives each live name one 16-bit atom and counts its references, so Add and Delete must come in
 * pairs.
 */
#include "AtomTable.h"

namespace kippwerk {

namespace {
// The range of string atoms.
constexpr std::uint32_t kFirstAtom = 0xC000;
constexpr std::uint32_t kLastAtom = 0xFFFF;
}  // namespace

std::uint16_t AtomTable::Add(const std::string& name) {
    for (auto& [atom, slot] : Atoms_) {
        if (slot.Name == name) {
            ++slot.References;
            return atom;
        }
    }
    // Takes the lowest free atom, so a deleted one may soon carry another name. A 16-bit counter
    // would wrap after 0xFFFF and never end the loop.
    for (std::uint32_t atom = kFirstAtom; atom <= kLastAtom; ++atom) {
        const auto id = static_cast<std::uint16_t>(atom);
        if (!Atoms_.contains(id)) {
            Atoms_.emplace(id, Slot{name, 1});
            return id;
        }
    }
    return 0;
}

void AtomTable::Delete(std::uint16_t atom) {
    auto it = Atoms_.find(atom);
    if (it == Atoms_.end()) return;
    if (--it->second.References == 0) Atoms_.erase(it);
}

std::string AtomTable::Name(std::uint16_t atom) const {
    auto it = Atoms_.find(atom);
    return it == Atoms_.end() ? std::string() : it->second.Name;
}

}  // namespace kippwerk
