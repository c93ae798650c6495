#include "store/PendingChanges.hpp"

#include <utility>

#include "store/GuidText.hpp"

namespace QV::Store {

void PendingChanges::mark(PendingChange change) {
    // Upper- and lower-case spellings of one element must merge into one entry.
    change.key = guidText(change.key);
    std::lock_guard lock(mutex_);
    auto [it, inserted] = entries_.try_emplace(change.key, change);
    if (inserted) return;
    std::string& kind = it->second.kind;
    if (kind == "Orphan") return;
    if (change.kind == "Orphan") {
        kind = std::move(change.kind);
        return;
    }
    if (kind == "CopyIdentity") return;
    kind = std::move(change.kind);
}

std::vector<PendingChange> PendingChanges::take() {
    std::unordered_map<std::string, PendingChange> taken;
    {
        std::lock_guard lock(mutex_);
        taken.swap(entries_);
    }
    std::vector<PendingChange> out;
    out.reserve(taken.size());
    for (auto& [key, change] : taken) out.push_back(std::move(change));
    return out;
}

}  // namespace QV::Store
