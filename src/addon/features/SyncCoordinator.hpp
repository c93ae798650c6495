#pragma once
// Keeps the per-project working store in step with the host model. The host's observer hub hands
// it every element and project notification, and the feature services report the elements the
// add-on changed itself (through Application::markChanged). Element events become journal kinds
// merged per element into the pending changes; one flush is posted to the main loop and runs once
// 150 ms have passed since the last event (unless forced). The flush reads each element, gives
// copies an identity of their own, writes the store rows in one transaction (a savepoint per
// element) together with their journal rows (staged in the store, so that a committed batch always
// has its history), moves those rows to the journal, tells the validation service what changed and
// refreshes the derived data. Project events open and close the per-project stores, scan and
// observe the add-on's elements of a new project, and move the journal's checkpoint in and out of
// the project file.
//
// Everything runs on the host's main thread, except the spatial membership recompute, which runs
// on the worker pool on its own read snapshot and posts its result back. No operation holds two
// of the coordinator's locks at once. Every task it posts checks that the coordinator still lives.

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "acbridge/common/AcGuid.hpp"
#include "acbridge/common/ObserverHub.hpp"
#include "addon/features/ValidationService.hpp"
#include "core/AttributeMap.hpp"
#include "core/Error.hpp"
#include "core/Geometry.hpp"
#include "core/UserData.hpp"
#include "core/Uuid.hpp"
#include "store/Calc.hpp"
#include "store/JournalRow.hpp"
#include "store/PendingChanges.hpp"
#include "store/SyncRows.hpp"

namespace QV::AcBridge {
class IElementStore;
class IAcHost;
class IGeoRef;
class IPropertyReader;
}  // namespace QV::AcBridge
namespace QV::Store {
class WorkingStore;
class ReadSnapshot;
struct Relation;
}  // namespace QV::Store
namespace QV::Core {
class WorkerPool;
}
namespace QV::Core::Threads {
class IMainThreadExecutor;
}

namespace QV::Addon::Svc {

class JournalService;
class ProjectService;

// The journal kinds, as stored in pending changes and journal rows.
namespace JournalKind {
inline constexpr std::string_view kAdopt = "Adopt";
inline constexpr std::string_view kCopyIdentity = "CopyIdentity";
inline constexpr std::string_view kDirty = "Dirty";
inline constexpr std::string_view kDirtyAttrs = "DirtyAttrs";
inline constexpr std::string_view kReclassify = "Reclassify";
inline constexpr std::string_view kOrphan = "Orphan";
}  // namespace JournalKind

// The kind an element event of this cause queues; any unknown cause is a change ("Dirty").
std::string_view JournalKindOfCause(AcBridge::ElementEventCause cause);

// What the flush knows of one element.
struct SyncElement {
    std::string key;       // element GUID text
    bool present = true;   // false when the element is gone, and for "Orphan" entries
    bool context = false;  // on a context layer: never written by the flush
    std::optional<Core::UserData> identity;
    std::string layer;     // schema layer name, without the add-on's prefix
    Core::Geom::Geometry geometry;  // world coordinates (Stereo 70 metres)
    Core::Model::AttributeMap attributes;
    std::array<std::uint8_t, 32> contentHash{};
};

// The journal row of a store row the flush orphaned, and the payload every journal row carries.
namespace SyncJournal {

// "%Y-%m-%dT%H:%M:%SZ", UTC, whole seconds.
std::string utcNow();

// The CBOR payload of a feature: "attrs" (the attribute map in key order), "layer",
// "meta" {"cause", "contentHash", "gen"}, "v" 1.
std::vector<std::uint8_t> payloadOf(const Core::Model::AttributeMap& attributes, std::string_view layer,
                                    std::string_view cause, const std::array<std::uint8_t, 32>& contentHash,
                                    std::uint64_t generation);

// The journal row of an orphaned store row: its stored attributes, calculated values ("calc",
// when a non-empty object) and geometry ("geom", the WKB of the stored blob) in the old blob.
// Code 7 "orphan row facet unreadable: geom blob" / "attrs json" / "calc json".
// `author` empty: the current author.
Core::Result<Store::JournalRow> makeOrphanJournalEntry(const Store::LinkedFeatureRow& row, std::string_view kind,
                                                       std::string author = {});

// The journal row of a stored feature row whose geometry changed without an element of its own
// being read (a part left the feature): change name "geometry", the payload of `payloadOf` with
// the stored attributes in the new blob. Code 7 "orphan row facet unreadable: attrs json".
Core::Result<Store::JournalRow> makeReshapedJournalEntry(const Store::LinkedFeatureRow& row, std::string_view kind,
                                                         std::string author = {});

}  // namespace SyncJournal

class SyncCoordinator final : public AcBridge::IDirtySink {
public:
    using TypeResolver = ValidationService::ZoneTypeResolver;

    struct Stats {
        std::uint64_t elementEvents = 0;
        std::uint64_t projectEvents = 0;
        std::uint64_t flushesPosted = 0;
        std::uint64_t flushesRun = 0;
        std::uint64_t flushesDeferred = 0;
        std::uint64_t entriesDrained = 0;
        std::uint64_t rowsInserted = 0;
        std::uint64_t rowsUpdated = 0;
        std::uint64_t rowsOrphanedGone = 0;
        std::uint64_t rowsOrphanedIdentityLost = 0;
        std::uint64_t entriesUnchanged = 0;
        std::uint64_t copiesSeen = 0;
        std::uint64_t copiesGivenIdentity = 0;
        std::uint64_t dimensionsRenumbered = 0;
        std::uint64_t renumberFailures = 0;
        std::uint64_t readErrors = 0;
        std::uint64_t storeWriteErrors = 0;
        std::uint64_t journalRowsRecorded = 0;
        std::uint64_t journalFailures = 0;
        std::uint64_t requeueRuns = 0;
        std::uint64_t requeuedEntries = 0;
        std::uint64_t undoRedoEvents = 0;
        std::uint64_t ownChanges = 0;
        bool observersStarted = false;
    };

    // The quiet period before a flush that is not forced, and the own-change list's length.
    static constexpr std::int64_t kQuietMs = 150;
    static constexpr std::size_t kOwnChangeLimit = 64;

    // Every collaborator must outlive the coordinator.
    SyncCoordinator(AcBridge::IElementStore& elements, AcBridge::IAcHost& host, AcBridge::IGeoRef& geoRef,
                    AcBridge::IPropertyReader& properties, Store::WorkingStore& store, Calc::ContextCalcul& calc,
                    ValidationService& validation, JournalService& journal, ProjectService& project,
                    Core::Threads::IMainThreadExecutor& mainThread, Core::WorkerPool& pool);
    // Waits for the background job in flight. Does not stop the observers: call stopObservers first.
    ~SyncCoordinator() override;
    SyncCoordinator(const SyncCoordinator&) = delete;
    SyncCoordinator& operator=(const SyncCoordinator&) = delete;

    // ---- element events and pending changes ----

    void onElementEvent(const AcBridge::ElementEvent& event) override;
    // Posts one flushNow to the main thread unless one is posted already.
    void scheduleFlush();

    void rememberOwnChange(const std::string& key);
    bool isRecentOwnChange(const std::string& key) const;
    void forgetOwnChange(const std::string& key);
    void rememberPlanOutline(const std::string& key);
    // Marks every recent own change "Dirty" again (the list stays).
    void requeueOwnChanges();
    // Brings the store up to date with the own changes now (or right after a flush under way).
    void flushOwnChanges();
    void resyncPlanOutline();
    void clearOwnChanges();
    // Most recent first.
    std::vector<std::string> ownChangeList() const;
    std::string planOutlineKey() const;

    void setOnFlushed(std::function<void()> callback);
    void setOnModelChanged(std::function<void()> callback);
    void setProjectEventObserver(std::function<void(AcBridge::ProjectEvent)> callback);

    Stats stats() const;

    // ---- the flush ----

    // The next flushNow skips the quiet period once.
    void setForceFlush() { forceFlush_.store(true); }
    // Always succeeds: failures are counted, logged or handed to the validation service.
    Core::Status flushNow();
    // Marks every own element "Dirty" and flushes at once, so that the store follows the model.
    void resyncAll();
    Core::Status readElementForSync(const AcBridge::AcGuid& guid, const TypeResolver& zoneTypes, SyncElement& out,
                                    const TypeResolver& subzoneTypes);
    Core::Geom::Geometry toWorldGeometry(const Core::Geom::Geometry& model) const;
    bool flushing() const { return flushing_.load(); }

    // ---- project events, observers and the journal ----

    void onProjectEvent(AcBridge::ProjectEvent event) override;
    // The hub is recorded even when it fails to start.
    Core::Status startObservers(AcBridge::IObserverHub& hub);
    void stopObservers();
    // Observes every add-on element and queues it as "Adopt"; answers how many.
    Core::Result<std::size_t> attachScan();
    void requestAttachScan();
    void requestJournalRestore();
    void restoreJournalOnOpen();
    void checkpointJournalOnPreSave();
    // True when the working store and the journal are open for the project; opening them
    // delivers the journal rows staged in the store.
    bool openStores();
    // Moves the journal rows staged with committed store batches into the journal; a failure is
    // counted and logged, and the rows wait in the store for the next delivery.
    void deliverJournalOutbox();
    // The project's GUID from its pins; nothing when the pins cannot be read or written (the next
    // call asks again).
    std::optional<Core::Uuid> cachedPins();
    void postProjectEventObserver(AcBridge::ProjectEvent event);

    // ---- derived data ----

    void recomputeRelations(const std::set<std::string, std::less<>>& touchedLayers, bool relationsDirty);
    void recomputePlanAreas();
    void kickSpatialRecompute();
    Calc::ContainerAreas liveCalculation();
    Core::Status refreshWorldCoordinates();
    TypeResolver subzoneTypeResolver();
    TypeResolver zoneTypeResolver();
    // Element key to the calculated values of its feature.
    std::map<std::string, Calc::FieldValues> calculationCache() const;
    // Main thread: whether a spatial recompute is in flight.
    bool spatialRunning() const { return spatialRunning_; }

private:
    struct FlushContext;
    struct EntryOutcome;

    static std::int64_t nowMs();
    void mark(std::string key, std::string_view kind, std::int64_t at);
    void requeue(const Store::PendingChange& entry, std::string_view kind = {});
    void detectCopiesReportedAsCreated(std::vector<Store::PendingChange>& entries,
                                       const std::set<std::string>& hostCreated);
    void applyJournalEntries(FlushContext& ctx);
    Core::Status applyEntry(FlushContext& ctx, const Store::PendingChange& entry, EntryOutcome& out);
    Core::Status handleCopy(const std::string& key, SyncElement& element);
    void recordOrphanRow(FlushContext& ctx, EntryOutcome& out, const std::optional<Store::LinkedFeatureRow>& row,
                         std::string_view kind);
    void recordReshapedRow(FlushContext& ctx, EntryOutcome& out, const Store::LinkedFeatureRow& row,
                           std::string_view kind);
    // Journals the row `make` answers (at the flush's time; a row it cannot make counts as a journal
    // failure) and notes the feature's change for validation (a full run when its id does not read).
    void recordRowChange(FlushContext& ctx, EntryOutcome& out, const Store::LinkedFeatureRow& row,
                         const std::function<Core::Result<Store::JournalRow>()>& make,
                         ValidationService::ChangeKind change);
    void writeCachedCalc(const std::string& key, const Core::Uuid& feature);
    void resetProjectState();
    void recomputeSpatialOnWorker(const std::shared_ptr<Store::ReadSnapshot>& snapshot, const std::weak_ptr<int>& alive);
    void applySpatialFlags(const std::vector<Store::Relation>& relations);
    void endSpatialRun();

    AcBridge::IElementStore& elements_;
    AcBridge::IAcHost& host_;
    AcBridge::IGeoRef& geoRef_;
    AcBridge::IPropertyReader& properties_;
    Store::WorkingStore& store_;
    Calc::ContextCalcul& calc_;
    ValidationService& validation_;
    JournalService& journal_;
    ProjectService& project_;
    Core::Threads::IMainThreadExecutor& mainThread_;
    Core::WorkerPool& pool_;
    AcBridge::IObserverHub* hub_ = nullptr;

    std::shared_ptr<int> lifetime_;
    Store::PendingChanges pending_;
    // Keys the host reported created since the last flush (the attach scan's are not among them).
    std::set<std::string> hostCreated_;
    std::set<std::string> hostCreatedKept_;  // of entries a flush kept for the next one
    bool attaching_ = false;
    std::map<std::string, Calc::FieldValues> calcCache_;
    std::optional<Core::Uuid> projectGuid_;

    std::function<void()> onFlushed_;
    std::function<void(AcBridge::ProjectEvent)> projectEventObserver_;
    std::function<void()> onModelChanged_;

    std::atomic<bool> flushScheduled_{false};
    std::atomic<bool> forceFlush_{false};
    std::atomic<bool> requeueOwn_{false};
    std::atomic<bool> undoSeen_{false};
    std::atomic<bool> flushing_{false};
    std::atomic<bool> observersStarted_{false};
    bool spatialRunning_ = false;        // main thread
    bool spatialRerun_ = false;          // main thread
    std::atomic<bool> stopping_{false};
    std::atomic<std::int64_t> lastEventMs_{0};

    mutable std::mutex ownMutex_;
    std::deque<std::string> ownChanges_;
    std::string planOutlineKey_;

    std::mutex backgroundMutex_;
    std::condition_variable backgroundDone_;
    int backgroundJobs_ = 0;

    struct Counters;
    std::unique_ptr<Counters> counters_;
};

}  // namespace QV::Addon::Svc
