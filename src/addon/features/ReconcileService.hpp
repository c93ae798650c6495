#pragma once
// Element events keep the working store in step one element at a time; what escapes them (edits
// made while the add-on was not loaded, Teamwork receives, rows whose element is gone, rows whose
// content no longer matches) is found here by comparing the store with the add-on's elements,
// and repaired by re-queuing every element and an orphan event for every link whose element is
// gone, followed by a forced flush. The comparison reads every element exactly as the flush does.
//
// No state between calls. Main thread only.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/Error.hpp"
#include "core/Uuid.hpp"

namespace QV::AcBridge {
class IElementStore;
}
namespace QV::Store {
class WorkingStore;
}

namespace QV::Addon::Svc {

class SyncCoordinator;
class JournalService;

struct ReconcileReport {
    std::uint64_t checked = 0;           // active features in the store
    std::uint64_t mismatched = 0;        // single-element features whose content hash differs
    std::uint64_t metadataStale = 0;     // same content, identity generation ahead of the links'
    std::uint64_t orphanedRows = 0;      // active features with links whose elements are gone
    std::uint64_t unsynced = 0;          // feature UUIDs in the model the store holds no active row for
    std::uint64_t unadopted = 0;         // own elements without a feature identity
    std::uint64_t unadoptedShapes = 0;   // of those, the ones that are not points
    std::uint64_t multiPartSkipped = 0;  // features carried by several elements (not compared)
    std::uint64_t readErrors = 0;        // unreadable elements, unparsable UUIDs and link GUIDs
    std::uint64_t requeued = 0;          // repair only
    std::uint64_t orphanQueued = 0;      // repair only
    friend bool operator==(const ReconcileReport&, const ReconcileReport&) = default;
};

// One active feature as the store holds it, and as the one element carrying it reads now.
struct StoreFeatureState {
    Core::Uuid uuid;
    std::int64_t generation = 0;
    std::int64_t maxLinkGeneration = 0;  // highest identity generation recorded on its links
    std::array<std::uint8_t, 32> contentHash{};
};
struct ModelFeatureState {
    Core::Uuid uuid;
    std::uint64_t generation = 0;  // the element's identity generation
    std::array<std::uint8_t, 32> contentHash{};
};

enum class FeatureDrift : std::uint8_t { Content = 0, Metadata = 1 };

struct FeatureStateDiff {
    StoreFeatureState store;
    FeatureDrift kind = FeatureDrift::Content;
};

// For each store entry, in order, that has a model entry of the same UUID: Content when the
// hashes differ, Metadata when they are equal and the model's generation is ahead of the links'.
// Entries in step yield nothing.
std::vector<FeatureStateDiff> compareFeatureStates(std::span<const StoreFeatureState> store,
                                                   std::span<const ModelFeatureState> model);

class ReconcileService {
public:
    // All four must outlive the service; the journal service is held for later use only.
    ReconcileService(AcBridge::IElementStore& elements, Store::WorkingStore& store, SyncCoordinator& sync,
                     JournalService& journal);

    // Counts only; changes nothing. Code 9 while no store is open, 20 when no snapshot opens.
    Core::Result<ReconcileReport> audit();
    // Queues every own element as changed and an orphan event for every link whose element is
    // gone (not listed any more, or read as absent), then flushes at once. An element that fails
    // to read is counted, never orphaned.
    Core::Result<ReconcileReport> reconcile();
    // Own shapes (zones, polylines, lines) that carry no feature identity.
    Core::Result<std::size_t> unadoptedShapes();

private:
    struct Comparison;
    Core::Result<Comparison> runReconcile();

    AcBridge::IElementStore& elements_;
    Store::WorkingStore& store_;
    SyncCoordinator& sync_;
    JournalService& journal_;
};

}  // namespace QV::Addon::Svc
