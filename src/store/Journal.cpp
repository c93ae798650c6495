#include "store/Journal.hpp"
#include "store/detail/HistoryRow.hpp"

#include <system_error>
#include <utility>

#include "store/GuidText.hpp"

namespace QV::Store {

namespace {

// The pragma and every table carry IF NOT EXISTS so that the script runs on every open. The
// reference from qv_journal_imports is declared only: foreign keys stay off on this connection.
constexpr std::string_view kSchema = R"sql(
PRAGMA user_version = 1;
CREATE TABLE IF NOT EXISTS qv_history(
  seq INTEGER PRIMARY KEY AUTOINCREMENT,
  uuid TEXT NOT NULL,
  gen INTEGER NOT NULL,
  kind TEXT NOT NULL,
  old_blob BLOB,
  new_blob BLOB,
  author TEXT NOT NULL,
  ts TEXT NOT NULL,
  cause TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS qv_history_uuid ON qv_history(uuid, seq);
CREATE TABLE IF NOT EXISTS qv_journal_meta(
  key TEXT PRIMARY KEY,
  value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS qv_journal_segments(
  segment_id TEXT PRIMARY KEY,
  first_seq INTEGER NOT NULL,
  last_seq INTEGER NOT NULL,
  sha256 BLOB NOT NULL,
  checkpointed_ts TEXT);
CREATE TABLE IF NOT EXISTS qv_journal_imports(
  local_seq INTEGER PRIMARY KEY REFERENCES qv_history(seq),
  src_instance TEXT NOT NULL,
  src_seq INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS qv_journal_deliveries(
  delivery_id TEXT PRIMARY KEY);
)sql";

constexpr std::string_view kInsertRow =
    "INSERT INTO qv_history(uuid, gen, kind, old_blob, new_blob, author, ts, cause) "
    "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)";

Core::Status bindBlobOrNull(SqliteStmt& stmt, int index, const std::vector<std::uint8_t>& bytes) {
    if (bytes.empty()) return stmt.bindNull(index);
    return stmt.bindBlob(index, bytes);
}

}  // namespace

Journal::~Journal() { close(); }

Core::Error Journal::notOpen(std::string_view where) {
    return Core::Error(Core::ErrorCode::Sqlite, "journal not open", std::string(where));
}

std::unexpected<Core::Error> Journal::rollbackGuard(Core::Error error) {
    if (db_.isOpen()) (void)db_.exec("ROLLBACK");
    return std::unexpected(std::move(error));
}

// A COMMIT that fails (SQLITE_BUSY while another connection still reads, an I/O error) may leave
// the transaction open; left so, the next BEGIN would fail and every later single append would
// join it and vanish when the connection closes. The failed unit is therefore rolled back here
// and reported as failed.
Core::Status Journal::commitOrRollback() {
    auto committed = db_.exec("COMMIT");
    if (!committed) return rollbackGuard(std::move(committed.error()));
    return {};
}

Core::Status Journal::bindRow(SqliteStmt& stmt, const JournalRow& row, int first) {
    Core::Status s = stmt.bindText(first, guidText(row.uuid));
    if (s) s = stmt.bindInt64(first + 1, row.gen);
    if (s) s = stmt.bindText(first + 2, row.kind);
    if (s) s = bindBlobOrNull(stmt, first + 3, row.old_blob);
    if (s) s = bindBlobOrNull(stmt, first + 4, row.new_blob);
    if (s) s = stmt.bindText(first + 5, row.author);
    if (s) s = stmt.bindText(first + 6, row.ts);
    if (s) s = stmt.bindText(first + 7, row.cause);
    return s;
}

Core::Status Journal::open(const std::filesystem::path& path) {
    if (db_.isOpen() && path_ == path) return {};
    close();

    // A failure here shows up as the open's own error just below.
    std::error_code ignored;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ignored);

    auto db = SqliteDb::open(path, SqliteDb::OpenMode::ReadWriteCreate);
    if (!db) return std::unexpected(std::move(db.error()));
    if (auto s = db->exec(kSchema); !s) return s;

    auto st = db->prepare("INSERT OR IGNORE INTO qv_journal_meta(key, value) VALUES('journal_instance_id', ?1)");
    if (!st) return std::unexpected(std::move(st.error()));
    if (auto b = st->bindText(1, Core::Uuid::random().toString()); !b) return b;
    if (auto r = st->step(); !r) return std::unexpected(std::move(r.error()));

    db_ = std::move(*db);
    path_ = path;
    return {};
}

void Journal::close() {
    db_ = SqliteDb();
    path_.clear();
}

Core::Result<std::int64_t> Journal::append(const JournalRow& row) {
    if (!db_.isOpen()) return std::unexpected(notOpen("Journal::append"));
    auto st = db_.prepare(kInsertRow);
    if (!st) return std::unexpected(std::move(st.error()));
    if (auto b = bindRow(*st, row, 1); !b) return std::unexpected(std::move(b.error()));
    if (auto r = st->step(); !r) return std::unexpected(std::move(r.error()));
    return db_.lastInsertRowid();
}

Core::Status Journal::insertRows(std::span<const JournalRow> rows) {
    auto st = db_.prepare(kInsertRow);
    if (!st) return std::unexpected(std::move(st.error()));
    for (const JournalRow& row : rows) {
        st->reset();
        if (auto b = bindRow(*st, row, 1); !b) return b;
        if (auto r = st->step(); !r) return std::unexpected(std::move(r.error()));
    }
    return {};
}

Core::Status Journal::appendBatch(std::span<const JournalRow> rows) {
    if (!db_.isOpen()) return std::unexpected(notOpen("Journal::appendBatch"));
    if (rows.empty()) return {};
    if (auto b = db_.exec("BEGIN IMMEDIATE"); !b) return b;
    if (auto inserted = insertRows(rows); !inserted) return rollbackGuard(std::move(inserted.error()));
    return commitOrRollback();
}

Core::Result<bool> Journal::appendDelivery(std::string_view deliveryId, std::span<const JournalRow> rows) {
    if (!db_.isOpen()) return std::unexpected(notOpen("Journal::appendDelivery"));
    if (auto b = db_.exec("BEGIN IMMEDIATE"); !b) return std::unexpected(std::move(b.error()));
    {
        auto seen = db_.prepare("SELECT 1 FROM qv_journal_deliveries WHERE delivery_id = ?1");
        if (!seen) return rollbackGuard(std::move(seen.error()));
        if (auto b = seen->bindText(1, deliveryId); !b) return rollbackGuard(std::move(b.error()));
        auto r = seen->step();
        if (!r) return rollbackGuard(std::move(r.error()));
        if (*r) {
            seen = {};
            (void)db_.exec("ROLLBACK");
            return false;
        }
    }
    if (auto inserted = insertRows(rows); !inserted) return rollbackGuard(std::move(inserted.error()));
    auto mark = db_.prepare("INSERT INTO qv_journal_deliveries(delivery_id) VALUES(?1)");
    if (!mark) return rollbackGuard(std::move(mark.error()));
    if (auto b = mark->bindText(1, deliveryId); !b) return rollbackGuard(std::move(b.error()));
    if (auto r = mark->step(); !r) return rollbackGuard(std::move(r.error()));
    mark = {};
    if (auto c = commitOrRollback(); !c) return std::unexpected(std::move(c.error()));
    return true;
}

Core::Result<std::vector<JournalRow>> Journal::readByUuid(const Core::Uuid& uuid, std::int64_t fromSeq,
                                                          std::int64_t toSeq) {
    if (!db_.isOpen()) return std::unexpected(notOpen("Journal::readByUuid"));
    const bool bounded = toSeq > 0;
    auto st = db_.prepare(bounded ? "SELECT seq, uuid, gen, kind, old_blob, new_blob, author, ts, cause FROM qv_history "
                                    "WHERE uuid = ?1 AND seq >= ?2 AND seq <= ?3 ORDER BY seq"
                                  : "SELECT seq, uuid, gen, kind, old_blob, new_blob, author, ts, cause FROM qv_history "
                                    "WHERE uuid = ?1 AND seq >= ?2 ORDER BY seq");
    if (!st) return std::unexpected(std::move(st.error()));
    Core::Status b = st->bindText(1, uuid.toString());
    if (b) b = st->bindInt64(2, fromSeq);
    if (b && bounded) b = st->bindInt64(3, toSeq);
    if (!b) return std::unexpected(std::move(b.error()));

    std::vector<JournalRow> rows;
    for (;;) {
        auto r = st->step();
        if (!r) return std::unexpected(std::move(r.error()));
        if (!*r) break;
        JournalRow row = detail::historyRowFrom(*st);
        rows.push_back(std::move(row));
    }
    return rows;
}

Core::Status Journal::setProjectGuid(const Core::Uuid& guid) {
    if (!db_.isOpen()) return std::unexpected(notOpen("Journal::setProjectGuid"));
    auto st = db_.prepare("INSERT OR IGNORE INTO qv_journal_meta(key, value) VALUES('project_guid', ?1)");
    if (!st) return std::unexpected(std::move(st.error()));
    if (auto b = st->bindText(1, guid.toString()); !b) return b;
    if (auto r = st->step(); !r) return std::unexpected(std::move(r.error()));
    return {};
}

Core::Result<std::string> Journal::meta(std::string_view key) {
    if (!db_.isOpen()) return std::unexpected(notOpen("Journal::meta"));
    auto st = db_.prepare("SELECT value FROM qv_journal_meta WHERE key = ?1");
    if (!st) return std::unexpected(std::move(st.error()));
    if (auto b = st->bindText(1, key); !b) return std::unexpected(std::move(b.error()));
    auto r = st->step();
    if (!r) return std::unexpected(std::move(r.error()));
    if (!*r) return std::string();
    return std::string(st->columnText(0));
}

Core::Status Journal::setMeta(std::string_view key, std::string_view value) {
    if (!db_.isOpen()) return std::unexpected(notOpen("Journal::setMeta"));
    auto st = db_.prepare("INSERT OR REPLACE INTO qv_journal_meta(key, value) VALUES(?1, ?2)");
    if (!st) return std::unexpected(std::move(st.error()));
    Core::Status b = st->bindText(1, key);
    if (b) b = st->bindText(2, value);
    if (!b) return b;
    if (auto r = st->step(); !r) return std::unexpected(std::move(r.error()));
    return {};
}

}  // namespace QV::Store
