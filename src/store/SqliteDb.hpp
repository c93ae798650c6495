#pragma once
// The only door to SQLite: one owning connection (`SqliteDb`) and one owning prepared statement
// (`SqliteStmt`). Each call is one SQLite call turned into a result; every SQLite failure becomes
// a Core::Error with code 2 (Sqlite), the SQLite result code as nativeCode and the wrapper
// operation's name as `where`. No pooling, retries or logging happen here; the one cache is the
// connection's own set of statements prepared once for the hot write paths (`reuse`).
//
// URI file names are switched off for the whole process before the first connection is opened,
// so a path chosen by a user ("file:x?mode=ro&vfs=…") is always a plain file name.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>

#include "core/Error.hpp"

// SQLite's own opaque handles; sqlite3.h stays in the .cpp files.
struct sqlite3;
struct sqlite3_stmt;

namespace QV::Store {

class SqliteStmt;
class ReusedStmt;

// One open connection, or none (an empty holder). Move-only; releasing the holder closes the
// connection with sqlite3_close_v2, so statements that outlive it keep it alive until they are
// finalized.
class SqliteDb {
public:
    enum class OpenMode {
        ReadWriteCreate,  // created when missing
        ReadWrite,        // must exist
        ReadOnly,         // must exist; writes fail
    };

    SqliteDb() noexcept;
    ~SqliteDb();
    SqliteDb(SqliteDb&& other) noexcept;
    SqliteDb& operator=(SqliteDb&& other) noexcept;
    SqliteDb(const SqliteDb&) = delete;
    SqliteDb& operator=(const SqliteDb&) = delete;

    // Never answers an empty holder. A failure leaves no connection open behind it.
    // `where` "SqliteDb::open"; a missing file in ReadOnly/ReadWrite gives nativeCode 14.
    static Core::Result<SqliteDb> open(const std::filesystem::path& path, OpenMode mode);

    // Runs every statement of the text in order, discarding rows; stops at the first failure
    // (statements before it keep their effect). `where` "SqliteDb::exec".
    Core::Status exec(std::string_view sql);

    // Compiles only the first statement of the text. `where` "SqliteDb::prepare".
    Core::Result<SqliteStmt> prepare(std::string_view sql);

    // The statement for this text, prepared the first time and kept by the connection after
    // that; handed out reset with no bindings, and reset again when the holder goes (so no read
    // stays open behind it). While one holder has it, a second asking for the same text gets a
    // statement of its own. Same failures as `prepare`. Meant for the few texts run once per row.
    Core::Result<ReusedStmt> reuse(std::string_view sql);

    // Rows changed by the most recent completed INSERT, UPDATE or DELETE; 0 on an empty holder.
    std::int64_t changes() const;
    // Row id of the most recent successful insert; 0 on an empty holder.
    std::int64_t lastInsertRowid() const;

    bool isOpen() const noexcept { return db_ != nullptr; }
    explicit operator bool() const noexcept { return isOpen(); }

    // The raw handle, for the few callers that need an SQLite call the wrapper does not offer
    // (tests, diagnostics). Null for an empty holder.
    sqlite3* native() const noexcept { return db_; }

    // The text SQLite is given for a path (open, ATTACH, VACUUM INTO): its UTF-8 form, with "./"
    // in front of a relative name that begins with "file:", so that the name stays a plain file
    // name even where something else initialised SQLite before the URI switch could be thrown.
    static std::string fileNameText(const std::filesystem::path& path);

    // The error of a failed SQLite call: code 2, `message` (or "sqlite error" when empty),
    // `where`, nativeCode = rc, no subiect.
    static Core::Error error(std::string_view where, int rc, std::string_view message = {});

private:
    struct StmtCache;
    explicit SqliteDb(sqlite3* db) noexcept;
    void release() noexcept;

    sqlite3* db_ = nullptr;
    std::unique_ptr<StmtCache> cache_;
};

// One prepared statement, or none. Move-only; destruction finalizes it. Parameters are numbered
// from 1 (?1, ?2 …), columns from 0. Column views point into SQLite's buffers and stay valid only
// until the next step, reset or destruction: copy what you keep.
class SqliteStmt {
public:
    SqliteStmt() noexcept = default;
    ~SqliteStmt();
    SqliteStmt(SqliteStmt&& other) noexcept;
    SqliteStmt& operator=(SqliteStmt&& other) noexcept;
    SqliteStmt(const SqliteStmt&) = delete;
    SqliteStmt& operator=(const SqliteStmt&) = delete;

    // Bytes and texts are copied by SQLite (SQLITE_TRANSIENT): temporaries may be bound.
    // Failures carry message "sqlite error" and `where` "SqliteStmt::bind…"; an index outside
    // 1…count gives nativeCode 25, a bind after a step without reset nativeCode 21.
    Core::Status bindBlob(int index, const void* data, std::int32_t size);
    // The same for a byte span; a span longer than a 32-bit count fails with nativeCode 18.
    Core::Status bindBlob(int index, std::span<const std::uint8_t> bytes);
    Core::Status bindDouble(int index, double value);
    Core::Status bindInt64(int index, std::int64_t value);
    Core::Status bindNull(int index);
    // UTF-8 bytes of the view; no terminator needed.
    Core::Status bindText(int index, std::string_view text);

    // True: a row is ready. False: the statement is done. Anything else (BUSY, CONSTRAINT,
    // MISUSE …) fails with code 2, message "sqlite error", `where` "SqliteStmt::step".
    Core::Result<bool> step();

    // Back to prepared, with every binding cleared (a reused statement is bound again in full).
    void reset();

    // Never fail: SQLite's conversion of the value; NULL gives 0, 0.0 or an empty view
    // (null pointer, 0 bytes).
    std::span<const std::uint8_t> columnBlob(int column) const;
    std::string_view columnText(int column) const;
    std::int64_t columnInt64(int column) const;
    double columnDouble(int column) const;
    // True only for NULL: an empty text or a zero-length blob is not NULL.
    bool columnIsNull(int column) const;

    bool isValid() const noexcept { return stmt_ != nullptr; }
    sqlite3_stmt* native() const noexcept { return stmt_; }

private:
    friend class SqliteDb;
    explicit SqliteStmt(sqlite3_stmt* stmt) noexcept : stmt_(stmt) {}
    void release() noexcept;

    sqlite3_stmt* stmt_ = nullptr;
};

// A statement lent by `SqliteDb::reuse` (or, when the kept one was already lent, one of its own).
// Reset, bindings cleared, and given back when the holder goes. Must not outlive the connection.
class ReusedStmt {
public:
    ReusedStmt(ReusedStmt&& other) noexcept;
    ReusedStmt& operator=(ReusedStmt&&) = delete;
    ReusedStmt(const ReusedStmt&) = delete;
    ReusedStmt& operator=(const ReusedStmt&) = delete;
    ~ReusedStmt();

    SqliteStmt& operator*() noexcept { return *stmt_; }
    SqliteStmt* operator->() noexcept { return stmt_; }

private:
    friend class SqliteDb;
    ReusedStmt(SqliteStmt* kept, bool* lent, std::mutex* mutex) noexcept;
    explicit ReusedStmt(SqliteStmt own) noexcept;

    std::unique_ptr<SqliteStmt> own_;
    SqliteStmt* stmt_ = nullptr;
    bool* lent_ = nullptr;
    std::mutex* mutex_ = nullptr;
};

namespace detail {
// The load-time check of the linked library's threading mode: with `threadsafe` 0 it writes the
// one "core.sqlite" error line and answers false. Runs once at static initialisation with
// sqlite3_threadsafe(); exposed for tests.
bool checkSqliteThreadingMode(int threadsafe);
}  // namespace detail

}  // namespace QV::Store
