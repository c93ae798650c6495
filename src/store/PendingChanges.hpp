#pragma once
// What happened to which host element between two flushes of the model sync. Repeated events of
// one element merge into one entry: "Orphan" wins over everything, then "CopyIdentity", and among
// the other kinds the last event wins; the entry keeps the time of its first mark.

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace QV::Store {

struct PendingChange {
    std::string key;   // element GUID text, 36 characters, lowercase (folded on marking)
    std::string kind;  // "Adopt", "CopyIdentity", "Dirty", "DirtyAttrs", "Reclassify", "Orphan"
    std::int64_t at = 0;  // steady-clock nanoseconds, from the caller

    friend bool operator==(const PendingChange&, const PendingChange&) = default;
};

// Any thread may mark and take; the lock is held only for the map operation and the swap.
class PendingChanges {
public:
    void mark(PendingChange change);
    // Everything marked since the last take, in no defined order; the collector is empty after.
    std::vector<PendingChange> take();

private:
    std::mutex mutex_;
    std::unordered_map<std::string, PendingChange> entries_;
};

}  // namespace QV::Store
