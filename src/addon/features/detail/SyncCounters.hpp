#pragma once
// The coordinator's statistics, shared by its translation units.

#include <atomic>
#include <cstdint>

#include "addon/features/SyncCoordinator.hpp"

namespace QV::Addon::Svc {

struct SyncCoordinator::Counters {
    std::atomic<std::uint64_t> elementEvents{0}, projectEvents{0}, flushesPosted{0}, flushesRun{0},
        flushesDeferred{0}, entriesDrained{0}, rowsInserted{0}, rowsUpdated{0}, rowsOrphanedGone{0},
        rowsOrphanedIdentityLost{0}, entriesUnchanged{0}, copiesSeen{0}, copiesGivenIdentity{0},
        dimensionsRenumbered{0}, renumberFailures{0}, readErrors{0}, storeWriteErrors{0}, journalRowsRecorded{0},
        journalFailures{0}, requeueRuns{0}, requeuedEntries{0}, undoRedoEvents{0}, ownChanges{0};
};

}  // namespace QV::Addon::Svc
