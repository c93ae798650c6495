#pragma once
// The per-project working store "work.gpkg": an SQLite file (not a GeoPackage: only its geometry
// values use the GeoPackage blob encoding) holding the planning features, the links from host
// elements to features, relations, context sources and validation results.
//
// `WorkingStore` owns the store's one writing connection and is used on the main thread only;
// worker threads read through snapshots on connections of their own. Every operation on a closed
// store fails with code 20 (State) "store not open", except where noted.
//
// The change cursor: a store-wide counter kept in the file (qv_settings row "change_cursor") and
// raised by triggers on qv_features whenever a feature row is inserted or deleted, or changes
// state, generation, layer, origin, geometry, attributes or content hash. It never goes back and
// does not move for display caches (calc, the shrunk-geometry cache, timestamps). Snapshot
// readers and validation compare against it (see ChangeCursor.hpp); the results view uses it.
//
// Generations never go back either: an upsert whose generation is not above the row's own
// (a feature re-created at 1 after it was orphaned) puts the row one above its old generation.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Error.hpp"
#include "core/Geometry.hpp"
#include "core/Uuid.hpp"
#include "store/Feature.hpp"
#include "store/SqliteDb.hpp"
#include "store/SyncRows.hpp"

namespace QV::Store {

struct Relation;  // store/RelationRepo.hpp

struct OpenOptions {
    bool journalDelete = false;       // false: journal mode WAL; true: DELETE
    std::int32_t busyTimeoutMs = 5000;
};

// One entry for the shrunk-geometry cache, produced by the rule executors.
struct ShrunkCacheWrite {
    std::string featureUuid;  // canonical text
    std::int64_t generation = 0;
    std::int64_t paramsHash = 0;
    std::optional<std::vector<std::uint8_t>> shrunkGeom;  // WKB; absent: collapsed, skip
};

class WorkingStore {
public:
    // The transaction body: runs on the store's connection, inside BEGIN … COMMIT.
    using TransactionBody = std::function<Core::Status(SqliteDb&)>;

    WorkingStore();
    ~WorkingStore();
    WorkingStore(const WorkingStore&) = delete;
    WorkingStore& operator=(const WorkingStore&) = delete;
    WorkingStore(WorkingStore&&) = delete;
    WorkingStore& operator=(WorkingStore&&) = delete;

    // ---- opening and closing ----

    // <data root>/projects/<uuid>, then openDir.
    Core::Status openForProject(const Core::Uuid& project, const OpenOptions& options = {});
    // Creates the folder, opens or creates "work.gpkg", sets the pragmas, creates the schema when
    // missing, renews the results view and the change-cursor triggers, migrates. An open store
    // succeeds at once without looking at the arguments. Any failure leaves the store closed.
    Core::Status openDir(const std::filesystem::path& folder, const OpenOptions& options = {});
    static Core::Result<std::unique_ptr<WorkingStore>> openStandalone(const std::filesystem::path& folder,
                                                                      const OpenOptions& options = {});
    // Closing a closed store does nothing.
    void close();

    bool isOpen() const noexcept { return db_.isOpen(); }
    // Full path of the open "work.gpkg"; empty while closed.
    const std::filesystem::path& databasePath() const noexcept { return path_; }
    // The store's connection, for the repositories and snapshots built on it; null while closed.
    SqliteDb* connection() noexcept { return db_.isOpen() ? &db_ : nullptr; }

    // VACUUM INTO a new file: a complete, compacted copy of everything committed (WAL included).
    // Code 20 on a closed store; code 10 "destination exists: <path>" when anything is there.
    Core::Status copiazaIn(const std::filesystem::path& destination) const;

    // While set, writeShrunkCache writes nothing. Opening clears it.
    bool shrunkCacheOff() const noexcept { return shrunkCacheOff_; }
    void setShrunkCacheOff(bool off) noexcept { shrunkCacheOff_ = off; }

    // ---- writes ----

    // BEGIN (deferred), the body, COMMIT; ROLLBACK when the body or the COMMIT fails (the first
    // error is returned). Transactions do not nest (inside a batch the body runs in a savepoint of
    // it instead). Code 20, `where` "WorkingStore::withTransaction"
    // on a closed store.
    Core::Status withTransaction(const TransactionBody& body);

    // One transaction around many writes (the sync flush): begin it, run each unit of work in a
    // savepoint of its own (withSavepoint), then commit once. While it is open, every operation
    // here that keeps its own transaction runs in a savepoint inside it instead, so nothing is
    // durable before commitBatch. Code 10 when a batch is already open; a failed COMMIT is rolled
    // back (nothing of the batch stays) and returned. Closing the store rolls an open batch back.
    Core::Status beginBatch();
    Core::Status commitBatch();
    void rollbackBatch();
    bool inBatch() const noexcept { return batch_; }
    // Inside a batch: SAVEPOINT, the body, RELEASE; a failing or throwing body rolls back to the
    // savepoint and only its own writes are undone. Code 20 "no batch is open" outside one.
    Core::Status withSavepoint(const TransactionBody& body);

    // Feature of origin 'element' / 'context'; each statement commits on its own.
    Core::Status upsertFeature(const Core::Model::Feature& feature);
    Core::Status upsertContextFeature(const Core::Model::Feature& feature, const Core::Uuid& sourceId);
    // New geometry for the active feature; its generation grows by one.
    Core::Status inlocuiesteGeometria(const Core::Uuid& feature, const Core::Geom::Geometry& geometry);
    Core::Status markOrphaned(const Core::Uuid& feature);
    // The calculated-values JSON of the row with this UUID, active or orphaned.
    Core::Status writeCalc(std::string_view featureUuid, std::string_view calcJson);
    // Answers the number of entries that updated a row (same generation, active). One transaction.
    Core::Result<std::int64_t> writeShrunkCache(const std::vector<ShrunkCacheWrite>& entries);
    // Deletes the derived relations of these kinds and inserts the rows, all in one transaction.
    Core::Status recomputeDerivedRelations(const std::vector<std::string>& kinds,
                                           const std::vector<Relation>& rows);

    // ---- look-ups ----

    // qv_gen of the active feature; absent when none, and absent (no error) on a closed store.
    Core::Result<std::optional<std::int64_t>> generationOf(const Core::Uuid& feature);
    // Element GUIDs (lowercase text) that carry the active feature, by part index.
    Core::Result<std::vector<std::string>> acGuidsForFeature(const Core::Uuid& feature);
    // The store's change cursor (see above).
    Core::Result<std::int64_t> changeCursor();

    // ---- element sync (element GUID text in any case; stored and matched lowercase) ----

    // A feature may be made of several elements (its parts). The store keeps each element's own
    // part beside its link and the whole (every part, as one multi-geometry once there are two)
    // in the feature row; the content hash answered here is the element's own part's, so the
    // sync compares an element with what that element last wrote.
    Core::Result<std::optional<SyncLookupRow>> syncLookup(std::string_view acGuid);
    // Writes the element's feature and link in one transaction: `feature` carries the element's
    // own geometry and content hash; the feature row gets the whole geometry of all its parts and
    // the content hash of that whole. When the element carried another feature, that one is
    // orphaned unless some other element still links to it (it is then made of the parts left).
    Core::Result<SyncUpsertOutcome> upsertFromSync(const Core::Model::Feature& feature, std::string_view acGuid,
                                                   std::int64_t udGeneration);
    // The row orphanFromSync is about to orphan, for the journal; absent when the element carries
    // no active feature, or when another element still carries it (it will not be orphaned).
    Core::Result<std::optional<LinkedFeatureRow>> orphanRowSnapshot(std::string_view acGuid);
    // Removes the element's link and orphans its feature unless another element still links to
    // it. One transaction; an element without a link changes nothing. When the feature stays
    // active, its geometry is made again of the parts left, one generation up, and answered.
    Core::Result<std::optional<LinkedFeatureRow>> orphanFromSync(std::string_view acGuid);
    // The active feature row that the element carries; used by the operations above.
    static Core::Result<std::optional<LinkedFeatureRow>> readActiveLinkedRow(SqliteDb& db, std::string_view acGuid);

private:
    Core::Status openFile(const std::filesystem::path& folder, const OpenOptions& options);

    SqliteDb db_;
    bool batch_ = false;
    // Layer ids looked up by the feature writes of the open batch; emptied when the batch ends
    // and whenever a savepoint inside it is rolled back.
    std::map<std::string, std::int64_t, std::less<>> batchLayerIds_;
    bool shrunkCacheOff_ = false;
    std::filesystem::path path_;
};

}  // namespace QV::Store
