#pragma once
// The store's change cursor: one number that moves forward whenever the working store's feature
// content changes, and never otherwise goes back.
//
// Why not the sum of the active features' generations: orphaning a feature of generation 1 and
// creating another at generation 1 leaves the sum as it was, and a feature re-created at a lower
// generation can bring an old sum back, so stale validation results would read as fresh.
//
// How: the counter lives in the store file itself, as the qv_settings row "change_cursor"
// (decimal text). Triggers on qv_features add 1 to it for every inserted or deleted feature row
// and for every update that changes state, qv_gen, layer_id, origin, geom, attrs or content_hash;
// writes of display caches (calc, the shrunk-geometry cache) and timestamps leave it alone. Being
// triggers, they run in the writer's own transaction on any connection, so a rolled-back write
// leaves the cursor as it was and no code path can forget to move it. A store made before the
// counter existed starts it at the then sum of active generations, so results that were fresh
// stay fresh.
//
// Users: validation stores the cursor as `gen_at_eval` of layer- and file-scope results and as a
// run's watermark; the results view `qv_v_results_live` and every staleness count compare against
// it; read snapshots read it with kChangeCursorSql inside their read transaction.

#include <cstdint>
#include <string_view>

#include "core/Error.hpp"
#include "store/SqliteDb.hpp"

namespace QV::Store {

inline constexpr std::string_view kChangeCursorKey = "change_cursor";

// One row with one integer column: the cursor (0 when the store has no counter row).
inline constexpr std::string_view kChangeCursorSql =
    "SELECT COALESCE((SELECT CAST(value AS INTEGER) FROM qv_settings WHERE key = 'change_cursor'), 0)";

// Runs kChangeCursorSql on the connection.
Core::Result<std::int64_t> readChangeCursor(SqliteDb& db);

namespace detail {
// Adds the counter row when missing and (re)creates the triggers, in one transaction. Run by
// every opening of the store.
Core::Status installChangeCursor(SqliteDb& db);
}  // namespace detail

}  // namespace QV::Store
