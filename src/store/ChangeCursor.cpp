#include "store/ChangeCursor.hpp"

#include <string>

#include "store/detail/StoreSql.hpp"

namespace QV::Store {

namespace {

#define QV_CURSOR_BUMP \
    " BEGIN UPDATE qv_settings SET value = CAST(CAST(value AS INTEGER) + 1 AS TEXT)" \
    " WHERE key = 'change_cursor'; END;"

constexpr const char* kInstallSql =
    "INSERT OR IGNORE INTO qv_settings(key, value)"
    " SELECT 'change_cursor', CAST(COALESCE(SUM(qv_gen), 0) AS TEXT) FROM qv_features WHERE state = 'active';"
    "DROP TRIGGER IF EXISTS qv_change_cursor_insert;"
    "DROP TRIGGER IF EXISTS qv_change_cursor_delete;"
    "DROP TRIGGER IF EXISTS qv_change_cursor_update;"
    "CREATE TRIGGER qv_change_cursor_insert AFTER INSERT ON qv_features" QV_CURSOR_BUMP
    "CREATE TRIGGER qv_change_cursor_delete AFTER DELETE ON qv_features" QV_CURSOR_BUMP
    "CREATE TRIGGER qv_change_cursor_update AFTER UPDATE ON qv_features"
    " WHEN OLD.state IS NOT NEW.state OR OLD.qv_gen IS NOT NEW.qv_gen OR OLD.layer_id IS NOT NEW.layer_id"
    " OR OLD.origin IS NOT NEW.origin OR OLD.geom IS NOT NEW.geom OR OLD.attrs IS NOT NEW.attrs"
    " OR OLD.content_hash IS NOT NEW.content_hash" QV_CURSOR_BUMP;

#undef QV_CURSOR_BUMP

}  // namespace

Core::Result<std::int64_t> readChangeCursor(SqliteDb& db) {
    auto stmt = db.prepare(kChangeCursorSql);
    if (!stmt) return std::unexpected(std::move(stmt.error()));
    auto row = stmt->step();
    if (!row) return std::unexpected(std::move(row.error()));
    return *row ? stmt->columnInt64(0) : 0;
}

namespace detail {
Core::Status installChangeCursor(SqliteDb& db) {
    QV_STORE_TRY(db.exec("BEGIN"));
    if (auto r = db.exec(kInstallSql); !r) {
        (void)db.exec("ROLLBACK");
        return r;
    }
    if (auto r = db.exec("COMMIT"); !r) {
        (void)db.exec("ROLLBACK");
        return r;
    }
    return {};
}
}  // namespace detail

}  // namespace QV::Store
