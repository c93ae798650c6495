#include "store/RelationRepo.hpp"

#include <string_view>
#include <utility>

#include "store/detail/StoreSql.hpp"

namespace QV::Store::RelationRepo {

namespace {

Core::Result<std::vector<Relation>> readBy(SqliteDb& db, std::string_view sql, const Core::Uuid& feature) {
    auto stmt = db.prepare(sql);
    if (!stmt) return std::unexpected(std::move(stmt.error()));
    QV_STORE_TRY(stmt->bindText(1, feature.toString()));
    return readRows(*stmt);
}

}  // namespace

Core::Result<std::vector<Relation>> bySrc(SqliteDb& db, const Core::Uuid& feature) {
    return readBy(db,
                  "SELECT rel_kind, src_uuid, dst_uuid, origin, derivation FROM qv_relations WHERE src_uuid = ?1"
                  " ORDER BY rel_id",
                  feature);
}

Core::Result<std::vector<Relation>> byDst(SqliteDb& db, const Core::Uuid& feature) {
    return readBy(db,
                  "SELECT rel_kind, src_uuid, dst_uuid, origin, derivation FROM qv_relations WHERE dst_uuid = ?1"
                  " ORDER BY rel_id",
                  feature);
}

Core::Result<std::vector<Relation>> readRows(SqliteStmt& stmt) {
    std::vector<Relation> relations;
    while (true) {
        auto more = stmt.step();
        if (!more) return std::unexpected(std::move(more.error()));
        if (!*more) break;
        auto src = Core::Uuid::parse(stmt.columnText(1));
        if (!src) return std::unexpected(std::move(src.error()));
        auto dst = Core::Uuid::parse(stmt.columnText(2));
        if (!dst) return std::unexpected(std::move(dst.error()));
        Relation r;
        r.kind = std::string(stmt.columnText(0));
        r.src = *src;
        r.dst = *dst;
        r.authored = stmt.columnText(3) == "authored";
        r.derivation = std::string(stmt.columnText(4));
        relations.push_back(std::move(r));
    }
    return relations;
}

Core::Status deleteDerived(SqliteDb& db, const std::vector<std::string>& kinds) {
    if (kinds.empty()) return {};
    std::string sql = "DELETE FROM qv_relations WHERE origin = 'derived' AND rel_kind IN (";
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        if (i > 0) sql += ',';
        sql += '?' + std::to_string(i + 1);
    }
    sql += ')';
    auto stmt = db.prepare(sql);
    if (!stmt) return std::unexpected(std::move(stmt.error()));
    for (std::size_t i = 0; i < kinds.size(); ++i) QV_STORE_TRY(stmt->bindText(static_cast<int>(i + 1), kinds[i]));
    QV_STORE_TRY(stmt->step());
    return {};
}

Core::Status insert(SqliteDb& db, const Relation& relation) {
    auto stmt = db.prepare(
        "INSERT INTO qv_relations(rel_kind, src_uuid, dst_uuid, origin, derivation, gen_at_derivation, meta)"
        " VALUES(?1, ?2, ?3, ?4, ?5, NULL, '{}')");
    if (!stmt) return std::unexpected(std::move(stmt.error()));
    QV_STORE_TRY(stmt->bindText(1, relation.kind));
    QV_STORE_TRY(stmt->bindText(2, relation.src.toString()));
    QV_STORE_TRY(stmt->bindText(3, relation.dst.toString()));
    QV_STORE_TRY(stmt->bindText(4, relation.authored ? "authored" : "derived"));
    if (relation.derivation.empty()) {
        QV_STORE_TRY(stmt->bindNull(5));
    } else {
        QV_STORE_TRY(stmt->bindText(5, relation.derivation));
    }
    QV_STORE_TRY(stmt->step());
    return {};
}

}  // namespace QV::Store::RelationRepo
