#include "store/FeatureRepo.hpp"

#include <algorithm>
#include <bit>
#include <string>

#include "core/AttrsJson.hpp"
#include "store/FeatureHash.hpp"
#include "store/detail/StoreSql.hpp"

namespace QV::Store {

namespace Bytes {
void appendDoubleLe(std::vector<std::uint8_t>& out, double value) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
}
}  // namespace Bytes

namespace FeatureRepo {

namespace {

// On conflict every content column takes the new value and the row is active again. The
// generation never goes back: a row already at or above the given generation goes one above
// its own (a feature re-created at generation 1 after being orphaned at 5 comes back at 6), so
// no older result or cache can ever match a newer state. In an UPDATE every right-hand side
// reads the row as it was, so the CASEs below all see the old qv_gen.
constexpr const char* kUpsertSql =
    "INSERT INTO qv_features(feature_uuid, layer_id, geom, attrs, geom_hash, attr_hash, content_hash,"
    " qv_gen, origin, source_ref, state, updated_ts)"
    " VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, 'active', strftime('%Y-%m-%dT%H:%M:%fZ','now'))"
    " ON CONFLICT(feature_uuid) DO UPDATE SET"
    " layer_id=?2, origin=?9, source_ref=?10, geom=?3, attrs=?4, geom_hash=?5, attr_hash=?6,"
    " content_hash=?7,"
    " qv_gen=CASE WHEN ?8 > qv_gen THEN ?8 ELSE qv_gen + 1 END,"
    " state='active', orphaned_ts=NULL, updated_ts=strftime('%Y-%m-%dT%H:%M:%fZ','now'),"
    " shrunkGeom=CASE WHEN ?8 >= qv_gen THEN shrunkGeom ELSE NULL END,"
    " shrunkGen=CASE WHEN ?8 >= qv_gen THEN shrunkGen ELSE NULL END,"
    " shrunkParamsHash=CASE WHEN ?8 >= qv_gen THEN shrunkParamsHash ELSE NULL END";

}  // namespace

Core::Result<std::int64_t> layerId(SqliteDb& db, std::string_view layer) {
    {
        auto reused = db.reuse("SELECT layer_id FROM qv_schema_layers WHERE name = ?1");
        if (!reused) return std::unexpected(std::move(reused.error()));
        SqliteStmt& stmt = **reused;
        QV_STORE_TRY(stmt.bindText(1, layer));
        auto row = stmt.step();
        if (!row) return std::unexpected(std::move(row.error()));
        if (*row) return stmt.columnInt64(0);
    }
    auto ins = db.prepare(
        "INSERT INTO qv_schema_layers(name, plan_type, template_version, sort_order)"
        " VALUES(?1, '', '', (SELECT COALESCE(MAX(sort_order) + 1, 0) FROM qv_schema_layers))");
    if (!ins) return std::unexpected(std::move(ins.error()));
    QV_STORE_TRY(ins->bindText(1, layer));
    QV_STORE_TRY(ins->step());
    return db.lastInsertRowid();
}

Core::Status upsert(SqliteDb& db, const Core::Model::Feature& feature, std::string_view origin,
                    std::optional<std::string_view> sourceRef, LayerIds* layers) {
    // The JSON writer may throw on text that is not UTF-8: do it before anything is written.
    const std::string attrsJson = Core::Model::attrsToJson(feature.attributes);
    const auto attrHash = FeatureHash::attrHash(feature.attributes);

    std::optional<std::int64_t> layer;
    if (layers != nullptr) {
        if (const auto known = layers->find(feature.layer); known != layers->end()) layer = known->second;
    }
    if (!layer) {
        auto found = layerId(db, feature.layer);
        if (!found) return std::unexpected(std::move(found.error()));
        layer = *found;
        if (layers != nullptr) layers->emplace(feature.layer, *found);
    }

    std::vector<std::uint8_t> blob;
    std::array<std::uint8_t, 32> geomHash{};
    const bool hasGeometry = !feature.geometry.isEmpty();
    if (hasGeometry) {
        blob = gpkgBlob(feature.geometry);
        geomHash = Core::Model::geometryHash(feature.geometry);
    }

    auto reused = db.reuse(kUpsertSql);
    if (!reused) return std::unexpected(std::move(reused.error()));
    SqliteStmt& stmt = **reused;
    const std::string uuid = feature.uuid.toString();
    QV_STORE_TRY(stmt.bindText(1, uuid));
    QV_STORE_TRY(stmt.bindInt64(2, *layer));
    if (hasGeometry) {
        QV_STORE_TRY(stmt.bindBlob(3, blob));
    } else {
        QV_STORE_TRY(stmt.bindNull(3));
    }
    QV_STORE_TRY(stmt.bindText(4, attrsJson));
    if (hasGeometry) {
        QV_STORE_TRY(bindHash(stmt, 5, geomHash));
    } else {
        QV_STORE_TRY(stmt.bindNull(5));
    }
    QV_STORE_TRY(bindHash(stmt, 6, attrHash));
    QV_STORE_TRY(bindHash(stmt, 7, feature.contentHash));
    QV_STORE_TRY(stmt.bindInt64(8, static_cast<std::int64_t>(feature.generation)));
    QV_STORE_TRY(stmt.bindText(9, origin));
    if (sourceRef) {
        QV_STORE_TRY(stmt.bindText(10, *sourceRef));
    } else {
        QV_STORE_TRY(stmt.bindNull(10));
    }
    QV_STORE_TRY(stmt.step());
    return {};
}

Core::Status insertElementFeature(SqliteDb& db, const Core::Model::Feature& feature, LayerIds* layers) {
    return upsert(db, feature, "element", std::nullopt, layers);
}

Core::Status insertContextFeature(SqliteDb& db, const Core::Model::Feature& feature, const Core::Uuid& sourceId,
                                  LayerIds* layers) {
    const std::string ref = sourceId.toString();
    return upsert(db, feature, "context", std::string_view(ref), layers);
}

Core::Status replaceGeometry(SqliteDb& db, const Core::Uuid& feature, const Core::Geom::Geometry& geometry) {
    constexpr const char* where = "FeatureRepo::replaceGeometry";
    if (geometry.isEmpty()) return Core::fail(Core::ErrorCode::State, "empty geometry", where);
    const std::string uuid = feature.toString();

    std::array<std::uint8_t, 32> attrHash{};
    std::string layer;
    {
        auto stmt = db.prepare(
            "SELECT f.attr_hash, s.name FROM qv_features f JOIN qv_schema_layers s ON s.layer_id = f.layer_id"
            " WHERE f.feature_uuid = ?1 AND f.state = 'active'");
        if (!stmt) return std::unexpected(std::move(stmt.error()));
        QV_STORE_TRY(stmt->bindText(1, uuid));
        auto row = stmt->step();
        if (!row) return std::unexpected(std::move(row.error()));
        if (!*row) return Core::fail(Core::ErrorCode::NotFound, "no active row " + uuid, where);
        const auto stored = stmt->columnBlob(0);
        if (stored.size() != attrHash.size())
            return Core::fail(Core::ErrorCode::State, "attr_hash has the wrong size for " + uuid, where);
        std::copy(stored.begin(), stored.end(), attrHash.begin());
        layer = std::string(stmt->columnText(1));
    }

    const auto geomHash = Core::Model::geometryHash(geometry);
    const auto content = FeatureHash::contentHash(geomHash, attrHash, layer);
    const auto blob = gpkgBlob(geometry);

    auto stmt = db.prepare(
        "UPDATE qv_features SET geom=?2, geom_hash=?3, content_hash=?4, qv_gen=qv_gen+1,"
        " updated_ts=strftime('%Y-%m-%dT%H:%M:%fZ','now') WHERE feature_uuid=?1 AND state='active'");
    if (!stmt) return std::unexpected(std::move(stmt.error()));
    QV_STORE_TRY(stmt->bindText(1, uuid));
    QV_STORE_TRY(stmt->bindBlob(2, blob));
    QV_STORE_TRY(bindHash(*stmt, 3, geomHash));
    QV_STORE_TRY(bindHash(*stmt, 4, content));
    QV_STORE_TRY(stmt->step());
    return {};
}

Core::Status markOrphaned(SqliteDb& db, const Core::Uuid& feature) {
    auto stmt = db.prepare(
        "UPDATE qv_features SET state='orphaned', orphaned_ts=strftime('%Y-%m-%dT%H:%M:%fZ','now')"
        " WHERE feature_uuid=?1");
    if (!stmt) return std::unexpected(std::move(stmt.error()));
    QV_STORE_TRY(stmt->bindText(1, feature.toString()));
    QV_STORE_TRY(stmt->step());
    return {};
}

std::vector<std::uint8_t> gpkgBlob(const Core::Geom::Geometry& geometry) {
    const Core::Geom::Bounds b = geometry.bounds();
    const std::vector<std::uint8_t> wkb = Core::Geom::toWkb(geometry);
    std::vector<std::uint8_t> out;
    out.reserve(40 + wkb.size());
    for (std::uint8_t byte : {std::uint8_t{0x47}, std::uint8_t{0x50}, std::uint8_t{0x00}, std::uint8_t{0x03}})
        out.push_back(byte);
    const auto srs = static_cast<std::uint32_t>(kSrsId);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(srs >> (8 * i)));
    Bytes::appendDoubleLe(out, b.minX);
    Bytes::appendDoubleLe(out, b.maxX);
    Bytes::appendDoubleLe(out, b.minY);
    Bytes::appendDoubleLe(out, b.maxY);
    for (std::uint8_t byte : wkb) out.push_back(byte);
    return out;
}

Core::Status bindHash(SqliteStmt& stmt, int index, const std::array<std::uint8_t, 32>& hash) {
    return stmt.bindBlob(index, hash.data(), static_cast<std::int32_t>(hash.size()));
}

}  // namespace FeatureRepo

}  // namespace QV::Store
