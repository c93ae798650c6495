#include "store/ContextSourceRepo.hpp"

#include <utility>

#include "store/GuidText.hpp"
#include "store/detail/StoreSql.hpp"

namespace QV::Store::ContextSourceRepo {

namespace {

Core::Status runWithId(SqliteDb& db, std::string_view sql, const std::string& id) {
    auto stmt = db.prepare(sql);
    if (!stmt) return std::unexpected(std::move(stmt.error()));
    QV_STORE_TRY(stmt->bindText(1, id));
    QV_STORE_TRY(stmt->step());
    return {};
}

Core::Status forEachElement(SqliteDb& db, std::string_view sql, const Core::Uuid& sourceId,
                            const std::vector<std::string>& acGuids) {
    if (acGuids.empty()) return {};
    const std::string id = sourceId.toString();
    for (const std::string& guid : acGuids) {
        auto stmt = db.prepare(sql);
        if (!stmt) return std::unexpected(std::move(stmt.error()));
        QV_STORE_TRY(stmt->bindText(1, id));
        QV_STORE_TRY(stmt->bindText(2, guidText(guid)));
        QV_STORE_TRY(stmt->step());
    }
    return {};
}

}  // namespace

Core::Result<std::vector<ContextSource>> list(SqliteDb& db) {
    auto stmt = db.prepare(
        "SELECT source_id, source_path, source_layer, imported_ts, source_crs, reprojected, feature_count, mode,"
        " checksum, raza_m FROM qv_context_sources ORDER BY imported_ts, source_id");
    if (!stmt) return std::unexpected(std::move(stmt.error()));
    std::vector<ContextSource> sources;
    while (true) {
        auto more = stmt->step();
        if (!more) return std::unexpected(std::move(more.error()));
        if (!*more) break;
        auto id = Core::Uuid::parse(stmt->columnText(0));
        if (!id) return std::unexpected(std::move(id.error()));
        ContextSource s;
        s.sourceId = *id;
        s.sourcePath = std::string(stmt->columnText(1));
        s.sourceLayer = std::string(stmt->columnText(2));
        s.importedTs = std::string(stmt->columnText(3));
        s.sourceCrs = std::string(stmt->columnText(4));
        s.reprojected = stmt->columnInt64(5) != 0;
        s.featureCount = stmt->columnInt64(6);
        s.mode = std::string(stmt->columnText(7));
        s.checksum = std::string(stmt->columnText(8));
        if (!stmt->columnIsNull(9)) s.razaM = stmt->columnDouble(9);
        sources.push_back(std::move(s));
    }
    return sources;
}

Core::Status insert(SqliteDb& db, const ContextSource& source) {
    auto stmt = db.prepare(
        "INSERT INTO qv_context_sources(source_id, source_path, source_layer, imported_ts, source_crs, reprojected,"
        " feature_count, mode, checksum, raza_m) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)");
    if (!stmt) return std::unexpected(std::move(stmt.error()));
    QV_STORE_TRY(stmt->bindText(1, source.sourceId.toString()));
    QV_STORE_TRY(stmt->bindText(2, source.sourcePath));
    QV_STORE_TRY(stmt->bindText(3, source.sourceLayer));
    QV_STORE_TRY(stmt->bindText(4, source.importedTs));
    QV_STORE_TRY(stmt->bindText(5, source.sourceCrs));
    QV_STORE_TRY(stmt->bindInt64(6, source.reprojected ? 1 : 0));
    QV_STORE_TRY(stmt->bindInt64(7, source.featureCount));
    QV_STORE_TRY(stmt->bindText(8, source.mode));
    if (source.checksum.empty()) {
        QV_STORE_TRY(stmt->bindNull(9));
    } else {
        QV_STORE_TRY(stmt->bindText(9, source.checksum));
    }
    if (source.razaM) {
        QV_STORE_TRY(stmt->bindDouble(10, *source.razaM));
    } else {
        QV_STORE_TRY(stmt->bindNull(10));
    }
    QV_STORE_TRY(stmt->step());
    return {};
}

Core::Status remove(SqliteDb& db, const Core::Uuid& sourceId) {
    const std::string id = sourceId.toString();
    QV_STORE_TRY(runWithId(db, "DELETE FROM qv_features WHERE origin = 'context' AND source_ref = ?1", id));
    QV_STORE_TRY(runWithId(db, "DELETE FROM qv_context_elements WHERE source_id = ?1", id));
    QV_STORE_TRY(runWithId(db, "DELETE FROM qv_context_sources WHERE source_id = ?1", id));
    return {};
}

Core::Result<std::vector<std::string>> elementsOf(SqliteDb& db, const Core::Uuid& sourceId) {
    auto stmt = db.prepare("SELECT ac_guid FROM qv_context_elements WHERE source_id = ?1 ORDER BY ac_guid");
    if (!stmt) return std::unexpected(std::move(stmt.error()));
    QV_STORE_TRY(stmt->bindText(1, sourceId.toString()));
    std::vector<std::string> guids;
    while (true) {
        auto more = stmt->step();
        if (!more) return std::unexpected(std::move(more.error()));
        if (!*more) break;
        guids.emplace_back(stmt->columnText(0));
    }
    return guids;
}

Core::Status addElements(SqliteDb& db, const Core::Uuid& sourceId, const std::vector<std::string>& acGuids) {
    return forEachElement(db, "INSERT OR IGNORE INTO qv_context_elements(source_id, ac_guid) VALUES(?1, ?2)",
                          sourceId, acGuids);
}

Core::Status removeElements(SqliteDb& db, const Core::Uuid& sourceId, const std::vector<std::string>& acGuids) {
    return forEachElement(db, "DELETE FROM qv_context_elements WHERE source_id = ?1 AND ac_guid = ?2", sourceId,
                          acGuids);
}

}  // namespace QV::Store::ContextSourceRepo
