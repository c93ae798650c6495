#include "store/WorkingStore.hpp"

#include <algorithm>
#include <exception>
#include <string>
#include <system_error>
#include <utility>

#include "core/Dosare.hpp"
#include "import/WkbReader.hpp"
#include "store/ChangeCursor.hpp"
#include "store/FeatureHash.hpp"
#include "store/FeatureRepo.hpp"
#include "store/GuidText.hpp"
#include "store/RelationRepo.hpp"
#include "store/detail/Schema.hpp"
#include "store/detail/StoreSql.hpp"

namespace QV::Store {

using detail::storeNotOpen;

namespace {

constexpr const char* kFileName = "work.gpkg";

// BEGIN … COMMIT around the body with ROLLBACK on any failure. A body that throws is rolled back
// too before the exception goes on, so the connection is never left inside a transaction that
// the next BEGIN would trip over.
Core::Status runSavepoint(SqliteDb& db, const WorkingStore::TransactionBody& body) {
    QV_STORE_TRY(db.exec("SAVEPOINT qv_sp"));
    auto undo = [&db] { (void)db.exec("ROLLBACK TO qv_sp; RELEASE qv_sp"); };
    Core::Status result;
    try {
        result = body(db);
    } catch (...) {
        undo();
        throw;
    }
    if (!result) {
        undo();
        return result;
    }
    if (auto release = db.exec("RELEASE qv_sp"); !release) {
        undo();
        return release;
    }
    return {};
}

// Inside a batch the body runs in a savepoint of the batch's transaction instead; otherwise
// transactions do not nest (a BEGIN inside one fails).
Core::Status runTransaction(SqliteDb& db, const WorkingStore::TransactionBody& body, bool inBatch = false) {
    if (inBatch) return runSavepoint(db, body);
    QV_STORE_TRY(db.exec("BEGIN"));
    Core::Status result;
    try {
        result = body(db);
    } catch (...) {
        (void)db.exec("ROLLBACK");
        throw;
    }
    if (!result) {
        (void)db.exec("ROLLBACK");
        return result;
    }
    if (auto commit = db.exec("COMMIT"); !commit) {
        (void)db.exec("ROLLBACK");
        return commit;
    }
    return {};
}

Core::Status createSchema(SqliteDb& db) {
    for (std::string_view script : detail::kCreateScripts) QV_STORE_TRY(db.exec(script));
    return db.exec(detail::kSchemaVersionRow);
}

Core::Status migrate(SqliteDb& db) {
    auto probe = db.prepare(detail::kMigrationProbe);
    if (!probe) return std::unexpected(std::move(probe.error()));
    auto row = probe->step();
    if (!row) return std::unexpected(std::move(row.error()));
    const bool tableExists = *row && probe->columnInt64(0) != 0;
    const bool columnExists = *row && probe->columnInt64(1) > 0;
    if (tableExists && !columnExists) return db.exec(detail::kMigrationAddRazaM);
    return {};
}

std::array<std::uint8_t, 32> hashOf(std::span<const std::uint8_t> blob) {
    std::array<std::uint8_t, 32> out{};
    if (blob.size() == out.size()) std::copy(blob.begin(), blob.end(), out.begin());
    return out;
}

// Whether an element other than `acGuid` still links to the feature.
Core::Result<bool> otherLinksExist(SqliteDb& db, std::string_view featureUuid, std::string_view acGuid) {
    auto stmt = db.prepare("SELECT EXISTS(SELECT 1 FROM qv_link WHERE feature_uuid = ?1 AND ac_guid <> ?2)");
    if (!stmt) return std::unexpected(std::move(stmt.error()));
    QV_STORE_TRY(stmt->bindText(1, featureUuid));
    QV_STORE_TRY(stmt->bindText(2, acGuid));
    auto row = stmt->step();
    if (!row) return std::unexpected(std::move(row.error()));
    return *row && stmt->columnInt64(0) != 0;
}

constexpr const char* kLinkedRowColumns =
    "SELECT f.feature_uuid, f.qv_gen, s.name, f.content_hash, f.geom, f.attrs, f.calc FROM qv_features f"
    " JOIN qv_schema_layers s ON s.layer_id = f.layer_id";

// The row under the cursor of a statement that selects kLinkedRowColumns.
Core::Result<LinkedFeatureRow> linkedRowFrom(const SqliteStmt& stmt) {
    LinkedFeatureRow out;
    out.featureUuid = std::string(stmt.columnText(0));
    out.generation = stmt.columnInt64(1);
    out.layerName = std::string(stmt.columnText(2));
    const auto hash = stmt.columnBlob(3);
    if (hash.size() != out.contentHash.size())
        return Core::fail(Core::ErrorCode::State, "stored content_hash has wrong size",
                          "WorkingStore::readActiveLinkedRow");
    std::copy(hash.begin(), hash.end(), out.contentHash.begin());
    const auto geom = stmt.columnBlob(4);
    out.geometry.assign(geom.begin(), geom.end());
    out.attributes = std::string(stmt.columnText(5));
    if (out.attributes.empty()) out.attributes = "{}";
    out.calc = std::string(stmt.columnText(6));
    return out;
}

// The active feature row with this UUID; absent when there is none.
Core::Result<std::optional<LinkedFeatureRow>> readActiveFeatureRow(SqliteDb& db, std::string_view featureUuid) {
    auto stmt = db.prepare(std::string(kLinkedRowColumns) + " WHERE f.feature_uuid = ?1 AND f.state = 'active'");
    if (!stmt) return std::unexpected(std::move(stmt.error()));
    QV_STORE_TRY(stmt->bindText(1, featureUuid));
    auto row = stmt->step();
    if (!row) return std::unexpected(std::move(row.error()));
    if (!*row) return std::optional<LinkedFeatureRow>();
    auto read = linkedRowFrom(*stmt);
    if (!read) return std::unexpected(std::move(read.error()));
    return std::optional<LinkedFeatureRow>(std::move(*read));
}

// The parts of a feature made of several elements as one geometry: every member of every part,
// in part order, as the multi kind of the first part's family (polygons as a multi-polygon, lines
// as a multi-line, points as a multi-point); a member of another family is left out. One part
// stays as it is.
Core::Geom::Geometry wholeOfParts(std::vector<Core::Geom::Geometry> parts) {
    using Core::Geom::Kind;
    if (parts.size() == 1) return std::move(parts.front());
    const auto family = [](Kind k) {
        switch (k) {
            case Kind::Polygon:
            case Kind::MultiPolygon: return Kind::MultiPolygon;
            case Kind::LineString:
            case Kind::MultiLineString: return Kind::MultiLineString;
            default: return Kind::MultiPoint;
        }
    };
    std::optional<Kind> kind;
    std::vector<Core::Geom::Part> members;
    for (auto& g : parts) {
        if (g.isEmpty()) continue;
        if (!kind) kind = family(g.kind());
        if (family(g.kind()) != *kind) continue;
        for (auto& member : g.parts()) members.push_back(std::move(member));
    }
    if (!kind) return {};
    return Core::Geom::Geometry(*kind, std::move(members));
}

// Writes the whole geometry of the feature from its elements' parts when it differs from what
// the row holds (a row made before parts were kept, or one part among several changed). With
// `newGeneration` the change is a change of its own (a part left the feature) and raises the
// generation. Answers the row as it stands after a change; absent when nothing changed, when
// the feature is not active or when no linked element has a part.
Core::Result<std::optional<LinkedFeatureRow>> recompose(SqliteDb& db, std::string_view featureUuid,
                                                        bool newGeneration) {
    constexpr const char* where = "WorkingStore::recompose";
    std::vector<Core::Geom::Geometry> parts;
    {
        auto stmt = db.prepare(
            "SELECT p.wkb FROM qv_link l JOIN qv_link_parts p ON p.ac_guid = l.ac_guid"
            " WHERE l.feature_uuid = ?1 ORDER BY l.part_index, l.ac_guid");
        if (!stmt) return std::unexpected(std::move(stmt.error()));
        QV_STORE_TRY(stmt->bindText(1, featureUuid));
        for (;;) {
            auto row = stmt->step();
            if (!row) return std::unexpected(std::move(row.error()));
            if (!*row) break;
            if (stmt->columnIsNull(0)) {
                parts.emplace_back();
                continue;
            }
            auto part = Core::Import::parseWkb(stmt->columnBlob(0));
            if (!part)
                return Core::fail(Core::ErrorCode::Parse, "a stored part of " + std::string(featureUuid) +
                                                              " cannot be read: " + part.error().message, where);
            parts.push_back(std::move(*part));
        }
    }
    if (parts.empty()) return std::optional<LinkedFeatureRow>();
    const Core::Geom::Geometry whole = wholeOfParts(std::move(parts));

    std::array<std::uint8_t, 32> attrHash{};
    std::string layer;
    std::vector<std::uint8_t> storedGeomHash;
    {
        auto stmt = db.prepare(
            "SELECT f.attr_hash, s.name, f.geom_hash FROM qv_features f JOIN qv_schema_layers s"
            " ON s.layer_id = f.layer_id WHERE f.feature_uuid = ?1 AND f.state = 'active'");
        if (!stmt) return std::unexpected(std::move(stmt.error()));
        QV_STORE_TRY(stmt->bindText(1, featureUuid));
        auto row = stmt->step();
        if (!row) return std::unexpected(std::move(row.error()));
        if (!*row) return std::optional<LinkedFeatureRow>();
        const auto stored = stmt->columnBlob(0);
        if (stored.size() != attrHash.size())
            return Core::fail(Core::ErrorCode::State,
                              "attr_hash has the wrong size for " + std::string(featureUuid), where);
        std::copy(stored.begin(), stored.end(), attrHash.begin());
        layer = std::string(stmt->columnText(1));
        const auto g = stmt->columnBlob(2);
        storedGeomHash.assign(g.begin(), g.end());
    }

    const bool empty = whole.isEmpty();
    const auto geomHash = empty ? std::array<std::uint8_t, 32>{} : Core::Model::geometryHash(whole);
    const bool same = empty ? storedGeomHash.empty()
                            : std::equal(geomHash.begin(), geomHash.end(), storedGeomHash.begin(), storedGeomHash.end());
    if (same) return std::optional<LinkedFeatureRow>();
    const auto content = FeatureHash::contentHash(geomHash, attrHash, layer);

    auto stmt = db.prepare(
        "UPDATE qv_features SET geom=?2, geom_hash=?3, content_hash=?4, qv_gen=qv_gen+?5,"
        " updated_ts=strftime('%Y-%m-%dT%H:%M:%fZ','now') WHERE feature_uuid=?1 AND state='active'");
    if (!stmt) return std::unexpected(std::move(stmt.error()));
    QV_STORE_TRY(stmt->bindText(1, featureUuid));
    if (empty) {
        QV_STORE_TRY(stmt->bindNull(2));
        QV_STORE_TRY(stmt->bindNull(3));
    } else {
        QV_STORE_TRY(stmt->bindBlob(2, FeatureRepo::gpkgBlob(whole)));
        QV_STORE_TRY(FeatureRepo::bindHash(*stmt, 3, geomHash));
    }
    QV_STORE_TRY(FeatureRepo::bindHash(*stmt, 4, content));
    QV_STORE_TRY(stmt->bindInt64(5, newGeneration ? 1 : 0));
    QV_STORE_TRY(stmt->step());
    return readActiveFeatureRow(db, featureUuid);
}

}  // namespace

WorkingStore::WorkingStore() = default;

WorkingStore::~WorkingStore() { close(); }

// ---- opening and closing ----

Core::Status WorkingStore::openForProject(const Core::Uuid& project, const OpenOptions& options) {
    return openDir(Dosare::Proiect(project), options);
}

Core::Status WorkingStore::openDir(const std::filesystem::path& folder, const OpenOptions& options) {
    if (isOpen()) return {};
    shrunkCacheOff_ = false;
    return openFile(folder, options);
}

Core::Status WorkingStore::openFile(const std::filesystem::path& folder, const OpenOptions& options) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec)
        return Core::fail(Core::ErrorCode::Io, "create store dir failed: " + ec.message(), "WorkingStore::openDir");

    const std::filesystem::path path = folder / kFileName;
    auto opened = SqliteDb::open(path, SqliteDb::OpenMode::ReadWriteCreate);
    if (!opened) return std::unexpected(std::move(opened.error()));
    SqliteDb db = std::move(*opened);

    // A failing pragma does not stop the opening.
    (void)db.exec("PRAGMA busy_timeout=" + std::to_string(options.busyTimeoutMs));
    (void)db.exec(options.journalDelete ? "PRAGMA journal_mode=DELETE" : "PRAGMA journal_mode=WAL");
    (void)db.exec("PRAGMA foreign_keys=ON");

    bool haveSchema = false;
    if (auto probe = db.prepare(detail::kSchemaProbe)) {
        auto row = probe->step();
        haveSchema = row && *row;
    }
    if (!haveSchema) QV_STORE_TRY(runTransaction(db, createSchema));

    QV_STORE_TRY(db.exec(detail::kResultsViewScript));
    QV_STORE_TRY(detail::installChangeCursor(db));
    QV_STORE_TRY(db.exec(detail::kLinkPartsScript));
    QV_STORE_TRY(db.exec(detail::kJournalOutboxScript));
    QV_STORE_TRY(migrate(db));

    db_ = std::move(db);
    path_ = path;
    return {};
}

Core::Result<std::unique_ptr<WorkingStore>> WorkingStore::openStandalone(const std::filesystem::path& folder,
                                                                         const OpenOptions& options) {
    auto store = std::make_unique<WorkingStore>();
    QV_STORE_TRY(store->openDir(folder, options));
    return store;
}

void WorkingStore::close() {
    rollbackBatch();
    db_ = SqliteDb();
    path_.clear();
}

Core::Status WorkingStore::copiazaIn(const std::filesystem::path& destination) const {
    constexpr const char* where = "WorkingStore::copiazaIn";
    if (path_.empty()) return storeNotOpen(where);
    std::error_code ec;
    const auto status = std::filesystem::symlink_status(destination, ec);
    if (!ec && std::filesystem::exists(status))
        return Core::fail(Core::ErrorCode::Conflict, "destination exists: " + destination.string(), where);

    auto copy = SqliteDb::open(path_, SqliteDb::OpenMode::ReadOnly);
    if (!copy) return std::unexpected(std::move(copy.error()));
    auto stmt = copy->prepare("VACUUM INTO ?1");
    if (!stmt) return std::unexpected(std::move(stmt.error()));
    QV_STORE_TRY(stmt->bindText(1, SqliteDb::fileNameText(destination)));
    QV_STORE_TRY(stmt->step());
    return {};
}

// ---- writes ----

Core::Status WorkingStore::withTransaction(const TransactionBody& body) {
    if (!isOpen()) return storeNotOpen("WorkingStore::withTransaction");
    auto done = runTransaction(db_, body, batch_);
    if (!done) batchLayerIds_.clear();
    return done;
}

Core::Status WorkingStore::beginBatch() {
    if (!isOpen()) return storeNotOpen("WorkingStore::beginBatch");
    if (batch_) return Core::fail(Core::ErrorCode::Conflict, "a batch is already open", "WorkingStore::beginBatch");
    QV_STORE_TRY(db_.exec("BEGIN"));
    batch_ = true;
    batchLayerIds_.clear();
    return {};
}

Core::Status WorkingStore::commitBatch() {
    if (!isOpen()) return storeNotOpen("WorkingStore::commitBatch");
    if (!batch_) return Core::fail(Core::ErrorCode::State, "no batch is open", "WorkingStore::commitBatch");
    batch_ = false;
    batchLayerIds_.clear();
    if (auto commit = db_.exec("COMMIT"); !commit) {
        (void)db_.exec("ROLLBACK");
        return commit;
    }
    return {};
}

void WorkingStore::rollbackBatch() {
    if (!batch_) return;
    batch_ = false;
    batchLayerIds_.clear();
    if (isOpen()) (void)db_.exec("ROLLBACK");
}

Core::Status WorkingStore::withSavepoint(const TransactionBody& body) {
    if (!isOpen()) return storeNotOpen("WorkingStore::withSavepoint");
    if (!batch_) return Core::fail(Core::ErrorCode::State, "no batch is open", "WorkingStore::withSavepoint");
    auto done = runSavepoint(db_, body);
    if (!done) batchLayerIds_.clear();
    return done;
}

Core::Status WorkingStore::upsertFeature(const Core::Model::Feature& feature) {
    if (!isOpen()) return storeNotOpen("WorkingStore::upsertFeature");
    return FeatureRepo::insertElementFeature(db_, feature, batch_ ? &batchLayerIds_ : nullptr);
}

Core::Status WorkingStore::upsertContextFeature(const Core::Model::Feature& feature, const Core::Uuid& sourceId) {
    if (!isOpen()) return storeNotOpen("WorkingStore::upsertContextFeature");
    return FeatureRepo::insertContextFeature(db_, feature, sourceId, batch_ ? &batchLayerIds_ : nullptr);
}

Core::Status WorkingStore::inlocuiesteGeometria(const Core::Uuid& feature, const Core::Geom::Geometry& geometry) {
    if (!isOpen()) return storeNotOpen("WorkingStore::inlocuiesteGeometria");
    return FeatureRepo::replaceGeometry(db_, feature, geometry);
}

Core::Status WorkingStore::markOrphaned(const Core::Uuid& feature) {
    if (!isOpen()) return storeNotOpen("WorkingStore::markOrphaned");
    return FeatureRepo::markOrphaned(db_, feature);
}

Core::Status WorkingStore::writeCalc(std::string_view featureUuid, std::string_view calcJson) {
    if (!isOpen()) return storeNotOpen("WorkingStore::writeCalc");
    auto stmt = db_.prepare("UPDATE qv_features SET calc=?2 WHERE feature_uuid=?1");
    if (!stmt) return std::unexpected(std::move(stmt.error()));
    QV_STORE_TRY(stmt->bindText(1, featureUuid));
    QV_STORE_TRY(stmt->bindText(2, calcJson));
    QV_STORE_TRY(stmt->step());
    return {};
}

Core::Result<std::int64_t> WorkingStore::writeShrunkCache(const std::vector<ShrunkCacheWrite>& entries) {
    constexpr const char* where = "WorkingStore::writeShrunkCache";
    if (!isOpen()) return storeNotOpen(where);
    if (shrunkCacheOff_ || entries.empty()) return 0;
    for (const auto& e : entries)
        if (e.shrunkGeom && e.shrunkGeom->empty())
            return Core::fail(Core::ErrorCode::State, "empty non-null wkb for " + e.featureUuid, where);

    auto prepared = db_.prepare(
        "UPDATE qv_features SET shrunkGeom=?3, shrunkGen=?2, shrunkParamsHash=?4"
        " WHERE feature_uuid=?1 AND qv_gen=?2 AND state='active'");
    if (!prepared) return std::unexpected(std::move(prepared.error()));
    SqliteStmt& stmt = *prepared;

    std::int64_t written = 0;
    QV_STORE_TRY(runTransaction(db_, [&](SqliteDb& db) -> Core::Status {
        written = 0;
        for (const auto& e : entries) {
            stmt.reset();
            QV_STORE_TRY(stmt.bindText(1, e.featureUuid));
            QV_STORE_TRY(stmt.bindInt64(2, e.generation));
            if (e.shrunkGeom) {
                QV_STORE_TRY(stmt.bindBlob(3, *e.shrunkGeom));
            } else {
                QV_STORE_TRY(stmt.bindNull(3));
            }
            QV_STORE_TRY(stmt.bindInt64(4, e.paramsHash));
            QV_STORE_TRY(stmt.step());
            if (db.changes() > 0) ++written;
        }
        return {};
    }, batch_));
    return written;
}

Core::Status WorkingStore::recomputeDerivedRelations(const std::vector<std::string>& kinds,
                                                     const std::vector<Relation>& rows) {
    if (!isOpen()) return storeNotOpen("WorkingStore::recomputeDerivedRelations");
    return runTransaction(db_, [&](SqliteDb& db) -> Core::Status {
        QV_STORE_TRY(RelationRepo::deleteDerived(db, kinds));
        for (const auto& r : rows) QV_STORE_TRY(RelationRepo::insert(db, r));
        return {};
    }, batch_);
}

// ---- look-ups ----

Core::Result<std::optional<std::int64_t>> WorkingStore::generationOf(const Core::Uuid& feature) {
    if (!isOpen()) return std::optional<std::int64_t>();
    auto stmt = db_.prepare("SELECT qv_gen FROM qv_features WHERE feature_uuid = ?1 AND state = 'active'");
    if (!stmt) return std::unexpected(std::move(stmt.error()));
    QV_STORE_TRY(stmt->bindText(1, feature.toString()));
    auto row = stmt->step();
    if (!row) return std::unexpected(std::move(row.error()));
    if (!*row) return std::optional<std::int64_t>();
    return std::optional<std::int64_t>(stmt->columnInt64(0));
}

Core::Result<std::vector<std::string>> WorkingStore::acGuidsForFeature(const Core::Uuid& feature) {
    if (!isOpen()) return storeNotOpen("WorkingStore::acGuidsForFeature");
    auto stmt = db_.prepare(
        "SELECT l.ac_guid FROM qv_link l JOIN qv_features f ON f.feature_uuid = l.feature_uuid"
        " WHERE l.feature_uuid = ?1 AND f.state = 'active' ORDER BY l.part_index");
    if (!stmt) return std::unexpected(std::move(stmt.error()));
    QV_STORE_TRY(stmt->bindText(1, feature.toString()));
    std::vector<std::string> out;
    for (;;) {
        auto row = stmt->step();
        if (!row) return std::unexpected(std::move(row.error()));
        if (!*row) break;
        out.emplace_back(stmt->columnText(0));
    }
    return out;
}

Core::Result<std::int64_t> WorkingStore::changeCursor() {
    if (!isOpen()) return storeNotOpen("WorkingStore::changeCursor");
    return readChangeCursor(db_);
}

// ---- element sync ----

Core::Result<std::optional<SyncLookupRow>> WorkingStore::syncLookup(std::string_view acGuid) {
    if (!isOpen()) return storeNotOpen("WorkingStore::syncLookup");
    auto stmt = db_.prepare(
        "SELECT f.qv_gen, COALESCE(p.part_hash, f.content_hash), f.state FROM qv_link l JOIN qv_features f"
        " ON f.feature_uuid = l.feature_uuid LEFT JOIN qv_link_parts p ON p.ac_guid = l.ac_guid"
        " WHERE l.ac_guid = ?1");
    if (!stmt) return std::unexpected(std::move(stmt.error()));
    QV_STORE_TRY(stmt->bindText(1, guidText(acGuid)));
    auto row = stmt->step();
    if (!row) return std::unexpected(std::move(row.error()));
    if (!*row) return std::optional<SyncLookupRow>();
    SyncLookupRow out;
    out.generation = stmt->columnInt64(0);
    out.contentHash = hashOf(stmt->columnBlob(1));
    out.orphaned = stmt->columnText(2) == "orphaned";
    return std::optional<SyncLookupRow>(std::move(out));
}

Core::Result<std::optional<LinkedFeatureRow>> WorkingStore::readActiveLinkedRow(SqliteDb& db,
                                                                                 std::string_view acGuid) {
    auto stmt = db.prepare(std::string(kLinkedRowColumns) +
                           " JOIN qv_link l ON l.feature_uuid = f.feature_uuid WHERE l.ac_guid = ?1 AND f.state = 'active'");
    if (!stmt) return std::unexpected(std::move(stmt.error()));
    QV_STORE_TRY(stmt->bindText(1, guidText(acGuid)));
    auto row = stmt->step();
    if (!row) return std::unexpected(std::move(row.error()));
    if (!*row) return std::optional<LinkedFeatureRow>();
    auto read = linkedRowFrom(*stmt);
    if (!read) return std::unexpected(std::move(read.error()));
    return std::optional<LinkedFeatureRow>(std::move(*read));
}

Core::Result<std::optional<LinkedFeatureRow>> WorkingStore::orphanRowSnapshot(std::string_view acGuid) {
    if (!isOpen()) return storeNotOpen("WorkingStore::orphanRowSnapshot");
    const std::string guid = guidText(acGuid);
    auto row = readActiveLinkedRow(db_, guid);
    if (!row || !*row) return row;
    // The feature will not be orphaned while another element still carries it: nothing to record.
    auto others = otherLinksExist(db_, (*row)->featureUuid, guid);
    if (!others) return std::unexpected(std::move(others.error()));
    if (*others) return std::optional<LinkedFeatureRow>();
    return row;
}

Core::Result<std::optional<LinkedFeatureRow>> WorkingStore::orphanFromSync(std::string_view acGuid) {
    if (!isOpen()) return storeNotOpen("WorkingStore::orphanFromSync");
    const std::string guid = guidText(acGuid);
    std::optional<LinkedFeatureRow> reshaped;
    QV_STORE_TRY(runTransaction(db_, [&](SqliteDb& db) -> Core::Status {
        reshaped.reset();
        std::optional<std::string> feature;
        {
            auto stmt = db.prepare("SELECT feature_uuid FROM qv_link WHERE ac_guid=?1");
            if (!stmt) return std::unexpected(std::move(stmt.error()));
            QV_STORE_TRY(stmt->bindText(1, guid));
            auto row = stmt->step();
            if (!row) return std::unexpected(std::move(row.error()));
            if (*row) feature = std::string(stmt->columnText(0));
        }
        {
            // A multi-part feature stays active while another of its elements still links to it.
            auto stmt = db.prepare(
                "UPDATE qv_features SET state='orphaned', orphaned_ts=strftime('%Y-%m-%dT%H:%M:%fZ','now')"
                " WHERE feature_uuid IN (SELECT feature_uuid FROM qv_link WHERE ac_guid=?1)"
                " AND NOT EXISTS (SELECT 1 FROM qv_link o WHERE o.feature_uuid = qv_features.feature_uuid"
                " AND o.ac_guid <> ?1)");
            if (!stmt) return std::unexpected(std::move(stmt.error()));
            QV_STORE_TRY(stmt->bindText(1, guid));
            QV_STORE_TRY(stmt->step());
        }
        for (const char* sql : {"DELETE FROM qv_link WHERE ac_guid=?1", "DELETE FROM qv_link_parts WHERE ac_guid=?1"}) {
            auto del = db.prepare(sql);
            if (!del) return std::unexpected(std::move(del.error()));
            QV_STORE_TRY(del->bindText(1, guid));
            QV_STORE_TRY(del->step());
        }
        // The feature the other elements still carry is made of what is left of it.
        if (feature) {
            auto left = recompose(db, *feature, true);
            if (!left) return std::unexpected(std::move(left.error()));
            reshaped = std::move(*left);
        }
        return {};
    }, batch_));
    return reshaped;
}

Core::Result<SyncUpsertOutcome> WorkingStore::upsertFromSync(const Core::Model::Feature& feature,
                                                             std::string_view acGuid, std::int64_t udGeneration) {
    if (!isOpen()) return storeNotOpen("WorkingStore::upsertFromSync");
    const std::string uuid = feature.uuid.toString();
    const std::string guid = guidText(acGuid);
    SyncUpsertOutcome outcome;

    QV_STORE_TRY(runTransaction(db_, [&](SqliteDb& db) -> Core::Status {
        outcome = SyncUpsertOutcome();
        std::optional<std::string> previous;
        std::optional<std::string> keptActive;  // the previous feature, still active through its other parts
        {
            auto stmt = db.prepare("SELECT feature_uuid FROM qv_link WHERE ac_guid=?1");
            if (!stmt) return std::unexpected(std::move(stmt.error()));
            QV_STORE_TRY(stmt->bindText(1, guid));
            auto row = stmt->step();
            if (!row) return std::unexpected(std::move(row.error()));
            if (*row) previous = std::string(stmt->columnText(0));
        }

        if (previous && *previous != uuid) {
            std::optional<LinkedFeatureRow> replaced;
            bool unreadable = false;
            if (auto row = readActiveLinkedRow(db, guid)) replaced = std::move(*row);
            else unreadable = true;

            // The old feature is orphaned only when no other element still links to it.
            auto stmt = db.prepare(
                "UPDATE qv_features SET state='orphaned', orphaned_ts=strftime('%Y-%m-%dT%H:%M:%fZ','now')"
                " WHERE feature_uuid=?1 AND state='active'"
                " AND NOT EXISTS (SELECT 1 FROM qv_link WHERE feature_uuid=?1 AND ac_guid<>?2)");
            if (!stmt) return std::unexpected(std::move(stmt.error()));
            QV_STORE_TRY(stmt->bindText(1, *previous));
            QV_STORE_TRY(stmt->bindText(2, guid));
            QV_STORE_TRY(stmt->step());
            if (db.changes() > 0) {
                outcome.replacedRow = std::move(replaced);
                outcome.replacedRowUnreadable = unreadable;
            } else {
                keptActive = previous;
            }
        }

        QV_STORE_TRY(FeatureRepo::insertElementFeature(db, feature));

        {
            auto stmt = db.prepare("SELECT qv_gen FROM qv_features WHERE feature_uuid=?1");
            if (!stmt) return std::unexpected(std::move(stmt.error()));
            QV_STORE_TRY(stmt->bindText(1, uuid));
            auto row = stmt->step();
            if (!row) return std::unexpected(std::move(row.error()));
            outcome.generation = *row ? stmt->columnInt64(0) : static_cast<std::int64_t>(feature.generation);
        }

        auto link = db.prepare(
            "INSERT INTO qv_link(ac_guid, feature_uuid, part_index, ud_generation, last_flush_gen)"
            " VALUES(?1, ?2, 0, ?3, ?4) ON CONFLICT(ac_guid) DO UPDATE SET "
            " feature_uuid=?2, ud_generation=?3, last_flush_gen=?4");
        if (!link) return std::unexpected(std::move(link.error()));
        QV_STORE_TRY(link->bindText(1, guid));
        QV_STORE_TRY(link->bindText(2, uuid));
        QV_STORE_TRY(link->bindInt64(3, udGeneration));
        QV_STORE_TRY(link->bindInt64(4, outcome.generation));
        QV_STORE_TRY(link->step());

        // The element's own part, then the feature's whole geometry over all its parts.
        {
            auto part = db.prepare(
                "INSERT INTO qv_link_parts(ac_guid, part_hash, wkb) VALUES(?1, ?2, ?3)"
                " ON CONFLICT(ac_guid) DO UPDATE SET part_hash=?2, wkb=?3");
            if (!part) return std::unexpected(std::move(part.error()));
            QV_STORE_TRY(part->bindText(1, guid));
            QV_STORE_TRY(FeatureRepo::bindHash(*part, 2, feature.contentHash));
            if (feature.geometry.isEmpty()) {
                QV_STORE_TRY(part->bindNull(3));
            } else {
                QV_STORE_TRY(part->bindBlob(3, Core::Geom::toWkb(feature.geometry)));
            }
            QV_STORE_TRY(part->step());
        }
        if (auto whole = recompose(db, uuid, false); !whole) return std::unexpected(std::move(whole.error()));
        {
            auto stmt = db.prepare("SELECT content_hash FROM qv_features WHERE feature_uuid=?1");
            if (!stmt) return std::unexpected(std::move(stmt.error()));
            QV_STORE_TRY(stmt->bindText(1, uuid));
            auto row = stmt->step();
            if (!row) return std::unexpected(std::move(row.error()));
            outcome.contentHash = hashOf(*row ? stmt->columnBlob(0) : std::span<const std::uint8_t>());
        }
        // The feature this element left stays with its other parts: it is made of those now.
        if (keptActive) {
            auto left = recompose(db, *keptActive, true);
            if (!left) return std::unexpected(std::move(left.error()));
            if (*left) outcome.reshaped.push_back(std::move(**left));
        }
        return {};
    }, batch_));
    return outcome;
}

}  // namespace QV::Store
