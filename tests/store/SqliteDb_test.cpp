#include "store/SqliteDb.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>

#include "core/Dosare.hpp"
#include "support/TestSupport.hpp"

namespace QV::Store {
namespace {

using Mode = SqliteDb::OpenMode;

SqliteDb openNew(const std::filesystem::path& p) {
    auto db = SqliteDb::open(p, Mode::ReadWriteCreate);
    EXPECT_TRUE(db.has_value()) << (db ? "" : db.error().message);
    return std::move(*db);
}

std::int64_t scalar(SqliteDb& db, std::string_view sql) {
    auto st = db.prepare(sql);
    EXPECT_TRUE(st.has_value());
    auto row = st->step();
    EXPECT_TRUE(row.has_value() && *row);
    return st->columnInt64(0);
}

TEST(SqliteDb, missingFileOpensOnlyWithCreate) {
    QV::Test::TempDir dir;
    const auto path = dir / "missing.sqlite";
    for (Mode mode : {Mode::ReadOnly, Mode::ReadWrite}) {
        auto db = SqliteDb::open(path, mode);
        ASSERT_FALSE(db.has_value());
        EXPECT_EQ(db.error().code, Core::ErrorCode::Sqlite);
        EXPECT_EQ(db.error().where, "SqliteDb::open");
        EXPECT_EQ(db.error().nativeCode, SQLITE_CANTOPEN);
        EXPECT_FALSE(std::filesystem::exists(path));
    }
    auto db = SqliteDb::open(path, Mode::ReadWriteCreate);
    ASSERT_TRUE(db.has_value());
    EXPECT_TRUE(db->isOpen());
    EXPECT_TRUE(std::filesystem::exists(path));
}

TEST(SqliteDb, readOnlyConnectionRefusesWrites) {
    QV::Test::TempDir dir;
    {
        auto db = openNew(dir / "a.sqlite");
        ASSERT_TRUE(db.exec("CREATE TABLE t(x)"));
    }
    auto ro = SqliteDb::open(dir / "a.sqlite", Mode::ReadOnly);
    ASSERT_TRUE(ro.has_value());
    auto r = ro->exec("INSERT INTO t VALUES(1)");
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().nativeCode, SQLITE_READONLY);
}

TEST(SqliteDb, nonAsciiPathOpensThatVeryFile) {
    QV::Test::TempDir dir;
    const auto folder = dir.path() / std::filesystem::path(u8"Proiecte ăîșțâ");
    std::filesystem::create_directories(folder);
    const auto path = folder / std::filesystem::path(u8"bază.sqlite");
    {
        auto db = openNew(path);
        ASSERT_TRUE(db.exec("CREATE TABLE t(x); INSERT INTO t VALUES(7);"));
    }
    ASSERT_TRUE(std::filesystem::exists(path));
    auto db = SqliteDb::open(path, Mode::ReadWrite);
    ASSERT_TRUE(db.has_value());
    EXPECT_EQ(scalar(*db, "SELECT x FROM t"), 7);
}

// A chosen name must never carry SQLite URI parameters: "mode=memory" would make the data vanish
// and "mode=ro" would change how the file opens. The name is a plain (odd) file name instead.
TEST(SqliteDb, uriLookingNameIsAPlainFileName) {
    QV::Test::TempDir dir;
    const auto old = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    struct Restore {
        std::filesystem::path p;
        ~Restore() { std::filesystem::current_path(p); }
    } restore{old};

    const std::string name = "file:plain.sqlite?mode=memory&vfs=unix-none";
    {
        auto db = SqliteDb::open(name, Mode::ReadWriteCreate);
        ASSERT_TRUE(db.has_value()) << db.error().message;
        ASSERT_TRUE(db->exec("CREATE TABLE t(x); INSERT INTO t VALUES(42);"));
    }
    EXPECT_TRUE(std::filesystem::exists(dir.path() / name));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "plain.sqlite"));
    auto again = SqliteDb::open(name, Mode::ReadWrite);
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(scalar(*again, "SELECT x FROM t"), 42);

    // A name asking for read-only access still opens read-write.
    const std::string ro = "file:plain2.sqlite?mode=ro";
    auto db2 = SqliteDb::open(ro, Mode::ReadWriteCreate);
    ASSERT_TRUE(db2.has_value());
    EXPECT_TRUE(db2->exec("CREATE TABLE t(x)"));
    EXPECT_TRUE(std::filesystem::exists(dir.path() / ro));

    // The process-wide switch itself: SQLite, asked directly after our first opening, no longer
    // reads URI names either.
    sqlite3* raw = nullptr;
    const std::string direct = "file:direct.sqlite?mode=memory";
    ASSERT_EQ(sqlite3_open_v2(direct.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(raw, "CREATE TABLE t(x)", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close_v2(raw);
    EXPECT_TRUE(std::filesystem::exists(dir.path() / direct));
    EXPECT_EQ(SqliteDb::fileNameText("file:a?b"), "./file:a?b");
    EXPECT_EQ(SqliteDb::fileNameText("/tmp/file:a"), "/tmp/file:a");
}

TEST(SqliteDb, execRunsEveryStatementAndStopsAtTheFirstFailure) {
    QV::Test::TempDir dir;
    auto db = openNew(dir / "a.sqlite");
    EXPECT_TRUE(db.exec("CREATE TABLE t(x); SELECT 1; SELECT 2;"));
    auto r = db.exec("INSERT INTO t VALUES(1); INSERT INTO nowhere VALUES(2); INSERT INTO t VALUES(3);");
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().where, "SqliteDb::exec");
    EXPECT_EQ(r.error().nativeCode, SQLITE_ERROR);
    EXPECT_NE(r.error().message.find("nowhere"), std::string::npos);
    EXPECT_EQ(scalar(db, "SELECT COUNT(*) FROM t"), 1);

    auto syntax = db.exec("SELECT 1; SELEC 2;");
    ASSERT_FALSE(syntax.has_value());
    EXPECT_NE(syntax.error().message.find("syntax error"), std::string::npos);
    EXPECT_EQ(syntax.error().nativeCode, 1);
}

TEST(SqliteDb, prepareCompilesOnlyTheFirstStatement) {
    QV::Test::TempDir dir;
    auto db = openNew(dir / "a.sqlite");
    ASSERT_TRUE(db.exec("CREATE TABLE t(x); INSERT INTO t VALUES(1);"));
    auto st = db.prepare("SELECT x FROM t; DROP TABLE t;");
    ASSERT_TRUE(st.has_value());
    while (*st->step()) {
    }
    EXPECT_EQ(scalar(db, "SELECT COUNT(*) FROM sqlite_master WHERE name='t'"), 1);

    auto bad = db.prepare("SELECT * FROM nowhere");
    ASSERT_FALSE(bad.has_value());
    EXPECT_EQ(bad.error().where, "SqliteDb::prepare");
    EXPECT_NE(bad.error().message.find("no such table"), std::string::npos);

    auto empty = db.prepare("  -- nothing\n");
    ASSERT_FALSE(empty.has_value());
    EXPECT_EQ(empty.error().nativeCode, SQLITE_MISUSE);
}

TEST(SqliteStmt, stepsColumnsAndNulls) {
    QV::Test::TempDir dir;
    auto db = openNew(dir / "a.sqlite");
    ASSERT_TRUE(db.exec("CREATE TABLE t(i INTEGER, d REAL, s TEXT, b BLOB)"));
    {
        auto q = db.prepare("SELECT i FROM t");
        ASSERT_TRUE(q.has_value());
        EXPECT_EQ(q->step(), false);
    }
    auto ins = db.prepare("INSERT INTO t VALUES(?1, ?2, ?3, ?4)");
    ASSERT_TRUE(ins.has_value());
    const std::uint8_t bytes[] = {0, 1, 2, 255};
    ASSERT_TRUE(ins->bindInt64(1, -5));
    ASSERT_TRUE(ins->bindDouble(2, 2.5));
    ASSERT_TRUE(ins->bindText(3, std::string_view("ș\0x", 4)));
    ASSERT_TRUE(ins->bindBlob(4, bytes, 4));
    ASSERT_EQ(ins->step(), false);
    ins->reset();
    ASSERT_TRUE(ins->bindText(3, ""));
    ASSERT_TRUE(ins->bindBlob(4, std::span<const std::uint8_t>()));
    ASSERT_EQ(ins->step(), false);  // i and d unbound after reset: NULL
    ins->reset();
    ASSERT_TRUE(ins->bindText(3, std::string_view()));
    ASSERT_EQ(ins->step(), false);  // an empty view is an empty text, b stays NULL

    auto q = db.prepare("SELECT i, d, s, b FROM t ORDER BY rowid");
    ASSERT_TRUE(q.has_value());
    ASSERT_EQ(q->step(), true);
    EXPECT_EQ(q->columnInt64(0), -5);
    EXPECT_EQ(q->columnDouble(1), 2.5);
    EXPECT_EQ(q->columnText(2), std::string_view("ș\0x", 4));
    ASSERT_EQ(q->columnBlob(3).size(), 4u);
    EXPECT_EQ(q->columnBlob(3)[3], 255);
    ASSERT_EQ(q->step(), true);
    EXPECT_TRUE(q->columnIsNull(0));
    EXPECT_EQ(q->columnInt64(0), 0);
    EXPECT_EQ(q->columnDouble(1), 0.0);
    EXPECT_FALSE(q->columnIsNull(2));  // empty text
    EXPECT_FALSE(q->columnIsNull(3));  // zero-length blob
    EXPECT_TRUE(q->columnText(2).empty());
    EXPECT_TRUE(q->columnBlob(3).empty());
    ASSERT_EQ(q->step(), true);
    EXPECT_FALSE(q->columnIsNull(2));
    EXPECT_TRUE(q->columnIsNull(3));
    EXPECT_EQ(q->columnText(3).data(), nullptr);
    EXPECT_EQ(q->columnBlob(3).data(), nullptr);
    EXPECT_EQ(q->step(), false);
}

TEST(SqliteStmt, bindErrorsNameTheOperation) {
    QV::Test::TempDir dir;
    auto db = openNew(dir / "a.sqlite");
    auto st = db.prepare("SELECT ?1");
    ASSERT_TRUE(st.has_value());

    struct Case {
        const char* where;
        Core::Status result;
    };
    const std::uint8_t byte = 1;
    const Case cases[] = {
        {"SqliteStmt::bindInt64", st->bindInt64(0, 1)},
        {"SqliteStmt::bindDouble", st->bindDouble(2, 1.0)},
        {"SqliteStmt::bindNull", st->bindNull(-1)},
        {"SqliteStmt::bindText", st->bindText(9, "x")},
        {"SqliteStmt::bindBlob", st->bindBlob(2, &byte, 1)},
    };
    for (const auto& c : cases) {
        ASSERT_FALSE(c.result.has_value()) << c.where;
        EXPECT_EQ(c.result.error().code, Core::ErrorCode::Sqlite);
        EXPECT_EQ(c.result.error().message, "sqlite error");
        EXPECT_EQ(c.result.error().where, c.where);
        EXPECT_EQ(c.result.error().nativeCode, SQLITE_RANGE);
    }

    // Binding after a step without a reset is misuse.
    ASSERT_TRUE(st->bindInt64(1, 3));
    ASSERT_EQ(st->step(), true);
    auto late = st->bindInt64(1, 4);
    ASSERT_FALSE(late.has_value());
    EXPECT_EQ(late.error().nativeCode, SQLITE_MISUSE);

    // After a reset every parameter reads NULL until bound again.
    st->reset();
    ASSERT_EQ(st->step(), true);
    EXPECT_TRUE(st->columnIsNull(0));
}

TEST(SqliteStmt, stepFailureCarriesTheSqliteCode) {
    QV::Test::TempDir dir;
    auto db = openNew(dir / "a.sqlite");
    ASSERT_TRUE(db.exec("CREATE TABLE t(x INTEGER PRIMARY KEY)"));
    auto st = db.prepare("INSERT INTO t VALUES(1)");
    ASSERT_TRUE(st.has_value());
    ASSERT_EQ(st->step(), false);
    st->reset();
    auto again = st->step();
    ASSERT_FALSE(again.has_value());
    EXPECT_EQ(again.error().code, Core::ErrorCode::Sqlite);
    EXPECT_EQ(again.error().message, "sqlite error");
    EXPECT_EQ(again.error().where, "SqliteStmt::step");
    EXPECT_EQ(again.error().nativeCode, SQLITE_CONSTRAINT);
}

TEST(SqliteDb, changesAndLastInsertRowid) {
    QV::Test::TempDir dir;
    auto db = openNew(dir / "a.sqlite");
    ASSERT_TRUE(db.exec("CREATE TABLE t(x); INSERT INTO t VALUES(1); INSERT INTO t VALUES(2);"));
    EXPECT_EQ(db.lastInsertRowid(), 2);
    ASSERT_TRUE(db.exec("UPDATE t SET x = 5"));
    EXPECT_EQ(db.changes(), 2);
    ASSERT_TRUE(db.exec("UPDATE t SET x = 6 WHERE x = 99"));
    EXPECT_EQ(db.changes(), 0);
}

TEST(SqliteDb, moveAssignmentClosesTheTargetsConnection) {
    QV::Test::TempDir dir;
    auto a = openNew(dir / "a.sqlite");
    auto b = openNew(dir / "b.sqlite");
    sqlite3* oldB = b.native();
    ASSERT_TRUE(b.exec("PRAGMA journal_mode=DELETE; BEGIN EXCLUSIVE; CREATE TABLE t(x);"));
    // b holds an exclusive lock on b.sqlite; after being assigned over, the lock must be gone.
    b = std::move(a);
    EXPECT_FALSE(a.isOpen());
    EXPECT_NE(b.native(), oldB);
    auto other = SqliteDb::open(dir / "b.sqlite", Mode::ReadWrite);
    ASSERT_TRUE(other.has_value());
    EXPECT_TRUE(other->exec("CREATE TABLE u(x)"));  // would be BUSY while the old connection lived

    b = std::move(b);  // self-move changes nothing
    EXPECT_TRUE(b.isOpen());
    SqliteDb moved(std::move(b));
    EXPECT_TRUE(moved.isOpen());
    EXPECT_FALSE(b.isOpen());
}

// A kept statement comes back as the same compiled statement, reset and unbound; it holds no read
// open once its holder goes; a second holder of the same text meanwhile gets one of its own; the
// kept statements move with the connection; a text that does not compile fails like `prepare`.
TEST(SqliteDb, reusedStatementsAreKeptResetAndLentToOneHolderAtATime) {
    QV::Test::TempDir dir;
    auto db = openNew(dir / "a.sqlite");
    ASSERT_TRUE(db.exec("CREATE TABLE t(x); INSERT INTO t VALUES(1); INSERT INTO t VALUES(2);"));
    constexpr std::string_view kSql = "SELECT x FROM t WHERE ?1 IS NULL OR x = ?1 ORDER BY x";
    sqlite3_stmt* kept = nullptr;
    {
        auto first = db.reuse(kSql);
        ASSERT_TRUE(first.has_value());
        kept = (**first).native();
        ASSERT_TRUE((**first).bindInt64(1, 2));
        auto row = (**first).step();
        ASSERT_TRUE(row.has_value() && *row);
        EXPECT_EQ((**first).columnInt64(0), 2);

        auto second = db.reuse(kSql);  // the kept one is lent out: a statement of its own
        ASSERT_TRUE(second.has_value());
        EXPECT_NE((**second).native(), kept);
        auto other = (**second).step();
        ASSERT_TRUE(other.has_value() && *other);
        EXPECT_EQ((**second).columnInt64(0), 1) << "the second holder starts unbound";
    }
    // Both stopped on a row; once given back neither keeps the table in use.
    ASSERT_TRUE(db.exec("CREATE TABLE u(y); DROP TABLE u;"));
    EXPECT_TRUE(db.exec("DROP TABLE t").has_value()) << "a statement left mid-rows would lock the table";
    ASSERT_TRUE(db.exec("CREATE TABLE t(x); INSERT INTO t VALUES(5);"));

    SqliteDb moved(std::move(db));
    {
        auto again = moved.reuse(kSql);
        ASSERT_TRUE(again.has_value());
        EXPECT_EQ((**again).native(), kept) << "the same compiled statement, kept by the connection";
        auto row = (**again).step();  // bindings were cleared: ?1 IS NULL, every row
        ASSERT_TRUE(row.has_value() && *row);
        EXPECT_EQ((**again).columnInt64(0), 5) << "a schema change is picked up by the kept statement";
    }

    auto bad = moved.reuse("SELECT nope FROM nowhere");
    ASSERT_FALSE(bad.has_value());
    EXPECT_EQ(bad.error().where, "SqliteDb::prepare");
    EXPECT_EQ(bad.error().nativeCode, SQLITE_ERROR);
    SqliteDb empty;
    EXPECT_FALSE(empty.reuse(kSql).has_value());
    EXPECT_FALSE(db.reuse(kSql).has_value()) << "the moved-from holder keeps nothing";
}

TEST(SqliteDb, emptyHolderAnswersErrorsNotCrashes) {
    SqliteDb empty;
    EXPECT_FALSE(empty.exec("SELECT 1").has_value());
    EXPECT_FALSE(empty.prepare("SELECT 1").has_value());
    EXPECT_EQ(empty.changes(), 0);
    SqliteStmt none;
    EXPECT_FALSE(none.step().has_value());
    EXPECT_FALSE(none.bindInt64(1, 1).has_value());
    none.reset();
    EXPECT_TRUE(none.columnIsNull(0));
}

TEST(SqliteDb, threadingModeCheck) {
    EXPECT_NE(sqlite3_threadsafe(), 0);
    EXPECT_TRUE(detail::checkSqliteThreadingMode(1));
    QV::Test::TempDir dir;
    QV::Test::ScopedEnv root("QV_DATA_ROOT", dir.path().string());
    EXPECT_FALSE(detail::checkSqliteThreadingMode(0));
    const std::string log = QV::Test::readText(Dosare::FisierulDeLog());
    EXPECT_NE(log.find(" ERROR core.sqlite SQLite built single-threaded (SQLITE_THREADSAFE=0): cross-thread "
                       "connection use (M10 off-main spatial recompute) is UNSAFE\n"),
              std::string::npos)
        << log;
}

}  // namespace
}  // namespace QV::Store
