#include "store/SqliteDb.hpp"

#include <sqlite3.h>

#include <limits>
#include <list>
#include <mutex>
#include <string>
#include <utility>

#include "core/Log.hpp"

namespace QV::Store {

namespace {

constexpr const char* kGeneric = "sqlite error";

// Debian builds SQLite with SQLITE_USE_URI, which would let a chosen "file:…?mode=…&vfs=…" name
// change how the file is opened. The switch only takes before SQLite initialises, so it is
// thrown once, before our first open; when someone else (GDAL, say) initialised SQLite first,
// the guard in fileNameText still keeps such a name a plain file name.
void disableUriFileNames() {
    static std::once_flag once;
    std::call_once(once, [] {
        sqlite3_config(SQLITE_CONFIG_URI, 0);
        sqlite3_initialize();
    });
}

int flagsOf(SqliteDb::OpenMode mode) {
    switch (mode) {
        case SqliteDb::OpenMode::ReadWriteCreate: return SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
        case SqliteDb::OpenMode::ReadWrite: return SQLITE_OPEN_READWRITE;
        case SqliteDb::OpenMode::ReadOnly: return SQLITE_OPEN_READONLY;
    }
    return SQLITE_OPEN_READONLY;
}

// SQLite binds a null pointer as NULL even with length 0; an empty text or blob is not NULL.
const char kEmpty[1] = {0};

}  // namespace

namespace detail {
bool checkSqliteThreadingMode(int threadsafe) {
    if (threadsafe != 0) return true;
    Log::error("core.sqlite",
               "SQLite built single-threaded (SQLITE_THREADSAFE=0): cross-thread connection use "
               "(M10 off-main spatial recompute) is UNSAFE");
    return false;
}
}  // namespace detail

namespace {
// Load time: the threading check, and the URI switch as early as it can be thrown, before any
// other library in the process gets to initialise SQLite.
[[maybe_unused]] const bool kLoadTimeChecks = [] {
    disableUriFileNames();
    return detail::checkSqliteThreadingMode(sqlite3_threadsafe());
}();
}

// ---- SqliteDb ----

// SQLite reads a name as a URI only when it begins with "file:"; "./" in front of a relative
// name leaves the file the same and the name plain, whatever the process-wide URI setting.
std::string SqliteDb::fileNameText(const std::filesystem::path& path) {
    std::string text = path.string();
    if (text.rfind("file:", 0) == 0) text.insert(0, "./");
    return text;
}

Core::Error SqliteDb::error(std::string_view where, int rc, std::string_view message) {
    return Core::Error(Core::ErrorCode::Sqlite, message.empty() ? std::string(kGeneric) : std::string(message),
                       std::string(where), rc);
}

// The kept statements of one connection. A list, so a lent statement never moves; the mutex
// covers only the lookup and the lent flags (a connection may be reached from more than one
// thread, each step is serialised by SQLite itself).
struct SqliteDb::StmtCache {
    struct Entry {
        std::string sql;
        SqliteStmt stmt;
        bool lent = false;
    };
    std::mutex mutex;
    std::list<Entry> entries;
};

SqliteDb::SqliteDb() noexcept = default;

SqliteDb::SqliteDb(sqlite3* db) noexcept : db_(db) {}

SqliteDb::~SqliteDb() { release(); }

SqliteDb::SqliteDb(SqliteDb&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)), cache_(std::move(other.cache_)) {}

SqliteDb& SqliteDb::operator=(SqliteDb&& other) noexcept {
    if (this != &other) {
        release();
        db_ = std::exchange(other.db_, nullptr);
        cache_ = std::move(other.cache_);
    }
    return *this;
}

void SqliteDb::release() noexcept {
    // Kept statements are finalized before the connection closes.
    cache_.reset();
    if (db_ != nullptr) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
}

Core::Result<ReusedStmt> SqliteDb::reuse(std::string_view sql) {
    if (db_ == nullptr) return std::unexpected(error("SqliteDb::prepare", SQLITE_MISUSE));
    if (!cache_) cache_ = std::make_unique<StmtCache>();
    {
        std::lock_guard lock(cache_->mutex);
        for (auto& entry : cache_->entries) {
            if (entry.sql != sql) continue;
            if (entry.lent) break;
            entry.lent = true;
            return ReusedStmt(&entry.stmt, &entry.lent, &cache_->mutex);
        }
    }
    auto stmt = prepare(sql);
    if (!stmt) return std::unexpected(std::move(stmt.error()));
    std::lock_guard lock(cache_->mutex);
    for (const auto& entry : cache_->entries)
        if (entry.sql == sql) return ReusedStmt(std::move(*stmt));
    auto& entry = cache_->entries.emplace_back(StmtCache::Entry{std::string(sql), std::move(*stmt), true});
    return ReusedStmt(&entry.stmt, &entry.lent, &cache_->mutex);
}

// ---- ReusedStmt ----

ReusedStmt::ReusedStmt(SqliteStmt* kept, bool* lent, std::mutex* mutex) noexcept
    : stmt_(kept), lent_(lent), mutex_(mutex) {}

ReusedStmt::ReusedStmt(SqliteStmt own) noexcept
    : own_(std::make_unique<SqliteStmt>(std::move(own))), stmt_(own_.get()) {}

ReusedStmt::ReusedStmt(ReusedStmt&& other) noexcept
    : own_(std::move(other.own_)),
      stmt_(std::exchange(other.stmt_, nullptr)),
      lent_(std::exchange(other.lent_, nullptr)),
      mutex_(std::exchange(other.mutex_, nullptr)) {}

ReusedStmt::~ReusedStmt() {
    if (stmt_ == nullptr) return;
    // Reset before it is offered again, so no read stays open behind a kept statement.
    stmt_->reset();
    if (lent_ != nullptr) {
        std::lock_guard lock(*mutex_);
        *lent_ = false;
    }
}

Core::Result<SqliteDb> SqliteDb::open(const std::filesystem::path& path, OpenMode mode) {
    disableUriFileNames();
    const std::string name = fileNameText(path);
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(name.c_str(), &db, flagsOf(mode), nullptr);
    if (rc == SQLITE_OK) return SqliteDb(db);
    Core::Error e = error("SqliteDb::open", rc, db != nullptr ? sqlite3_errmsg(db) : "");
    if (db != nullptr) sqlite3_close_v2(db);
    return std::unexpected(std::move(e));
}

Core::Status SqliteDb::exec(std::string_view sql) {
    if (db_ == nullptr) return std::unexpected(error("SqliteDb::exec", SQLITE_MISUSE));
    // sqlite3_exec wants a terminated text.
    const std::string text(sql);
    char* message = nullptr;
    const int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &message);
    if (rc == SQLITE_OK) {
        sqlite3_free(message);
        return {};
    }
    std::string copied = message != nullptr ? std::string(message) : std::string();
    sqlite3_free(message);
    return std::unexpected(error("SqliteDb::exec", rc, copied));
}

Core::Result<SqliteStmt> SqliteDb::prepare(std::string_view sql) {
    if (db_ == nullptr) return std::unexpected(error("SqliteDb::prepare", SQLITE_MISUSE));
    if (sql.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        return std::unexpected(error("SqliteDb::prepare", SQLITE_TOOBIG));
    sqlite3_stmt* stmt = nullptr;
    const int rc = sqlite3_prepare_v2(db_, sql.empty() ? kEmpty : sql.data(), static_cast<int>(sql.size()),
                                      &stmt, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return std::unexpected(error("SqliteDb::prepare", rc, sqlite3_errmsg(db_)));
    }
    // A text holding only blanks or comments compiles to no statement at all; a holder without
    // a handle would only fail later, so say so here.
    if (stmt == nullptr) return std::unexpected(error("SqliteDb::prepare", SQLITE_MISUSE, "empty statement"));
    return SqliteStmt(stmt);
}

std::int64_t SqliteDb::changes() const { return db_ != nullptr ? sqlite3_changes64(db_) : 0; }

std::int64_t SqliteDb::lastInsertRowid() const { return db_ != nullptr ? sqlite3_last_insert_rowid(db_) : 0; }

// ---- SqliteStmt ----

SqliteStmt::~SqliteStmt() { release(); }

SqliteStmt::SqliteStmt(SqliteStmt&& other) noexcept : stmt_(std::exchange(other.stmt_, nullptr)) {}

SqliteStmt& SqliteStmt::operator=(SqliteStmt&& other) noexcept {
    if (this != &other) {
        release();
        stmt_ = std::exchange(other.stmt_, nullptr);
    }
    return *this;
}

void SqliteStmt::release() noexcept {
    if (stmt_ != nullptr) {
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
    }
}

namespace {
Core::Status bindResult(int rc, const char* where) {
    if (rc == SQLITE_OK) return {};
    return std::unexpected(SqliteDb::error(where, rc));
}
}  // namespace

Core::Status SqliteStmt::bindBlob(int index, const void* data, std::int32_t size) {
    constexpr const char* where = "SqliteStmt::bindBlob";
    if (stmt_ == nullptr) return bindResult(SQLITE_MISUSE, where);
    // A negative length would make SQLite measure the bytes as a C string.
    if (size < 0) return bindResult(SQLITE_MISUSE, where);
    if (data == nullptr) {
        if (size > 0) return bindResult(SQLITE_MISUSE, where);
        data = kEmpty;
    }
    return bindResult(sqlite3_bind_blob(stmt_, index, data, size, SQLITE_TRANSIENT), where);
}

Core::Status SqliteStmt::bindBlob(int index, std::span<const std::uint8_t> bytes) {
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        return bindResult(SQLITE_TOOBIG, "SqliteStmt::bindBlob");
    return bindBlob(index, bytes.data(), static_cast<std::int32_t>(bytes.size()));
}

Core::Status SqliteStmt::bindDouble(int index, double value) {
    constexpr const char* where = "SqliteStmt::bindDouble";
    if (stmt_ == nullptr) return bindResult(SQLITE_MISUSE, where);
    return bindResult(sqlite3_bind_double(stmt_, index, value), where);
}

Core::Status SqliteStmt::bindInt64(int index, std::int64_t value) {
    constexpr const char* where = "SqliteStmt::bindInt64";
    if (stmt_ == nullptr) return bindResult(SQLITE_MISUSE, where);
    return bindResult(sqlite3_bind_int64(stmt_, index, value), where);
}

Core::Status SqliteStmt::bindNull(int index) {
    constexpr const char* where = "SqliteStmt::bindNull";
    if (stmt_ == nullptr) return bindResult(SQLITE_MISUSE, where);
    return bindResult(sqlite3_bind_null(stmt_, index), where);
}

Core::Status SqliteStmt::bindText(int index, std::string_view text) {
    constexpr const char* where = "SqliteStmt::bindText";
    if (stmt_ == nullptr) return bindResult(SQLITE_MISUSE, where);
    if (text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        return bindResult(SQLITE_TOOBIG, where);
    const char* data = text.data() != nullptr ? text.data() : kEmpty;
    return bindResult(sqlite3_bind_text(stmt_, index, data, static_cast<int>(text.size()), SQLITE_TRANSIENT),
                      where);
}

Core::Result<bool> SqliteStmt::step() {
    if (stmt_ == nullptr) return std::unexpected(SqliteDb::error("SqliteStmt::step", SQLITE_MISUSE));
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    return std::unexpected(SqliteDb::error("SqliteStmt::step", rc));
}

void SqliteStmt::reset() {
    if (stmt_ == nullptr) return;
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

std::span<const std::uint8_t> SqliteStmt::columnBlob(int column) const {
    if (stmt_ == nullptr) return {};
    const void* p = sqlite3_column_blob(stmt_, column);
    const int n = sqlite3_column_bytes(stmt_, column);
    if (p == nullptr || n <= 0) return {};
    return {static_cast<const std::uint8_t*>(p), static_cast<std::size_t>(n)};
}

std::string_view SqliteStmt::columnText(int column) const {
    if (stmt_ == nullptr) return {};
    const unsigned char* p = sqlite3_column_text(stmt_, column);
    const int n = sqlite3_column_bytes(stmt_, column);
    if (p == nullptr || n <= 0) return {};
    return {reinterpret_cast<const char*>(p), static_cast<std::size_t>(n)};
}

std::int64_t SqliteStmt::columnInt64(int column) const {
    return stmt_ != nullptr ? sqlite3_column_int64(stmt_, column) : 0;
}

double SqliteStmt::columnDouble(int column) const {
    return stmt_ != nullptr ? sqlite3_column_double(stmt_, column) : 0.0;
}

bool SqliteStmt::columnIsNull(int column) const {
    return stmt_ == nullptr || sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

}  // namespace QV::Store
