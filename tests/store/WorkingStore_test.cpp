#include "store/WorkingStore.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/Dosare.hpp"
#include "store/StoreTestUtil.hpp"
#include "support/CrossCheck.hpp"

namespace QV::Store {
namespace {

using namespace TestUtil;
namespace fs = std::filesystem;

const std::vector<std::string> kTables = {
    "qv_attr_index",      "qv_context_elements", "qv_context_sources", "qv_features", "qv_journal_outbox",
    "qv_link",            "qv_link_parts",       "qv_relations",       "qv_schema_columns",  "qv_schema_layers",
    "qv_settings",        "qv_validation_results", "qv_validation_runs", "qv_vocab",
};

std::vector<std::string> tablesOf(SqliteDb& db) {
    return textsOf(db, "SELECT name FROM sqlite_master WHERE type='table' ORDER BY name");
}

TEST(WorkingStoreOpen, firstOpeningOfAProjectCreatesTheStore) {
    QV::Test::TempDir root;
    QV::Test::ScopedEnv env("QV_DATA_ROOT", root.path().string());
    const auto project = Core::Uuid::random();
    WorkingStore store;
    EXPECT_FALSE(store.isOpen());
    ASSERT_TRUE(store.openForProject(project));
    ASSERT_TRUE(store.isOpen());
    const fs::path expected = root.path() / "Quorvia" / "projects" / project.toString() / "work.gpkg";
    EXPECT_EQ(store.databasePath(), expected);
    EXPECT_TRUE(fs::exists(expected));

    SqliteDb& db = *store.connection();
    EXPECT_EQ(tablesOf(db), kTables);
    EXPECT_EQ(textsOf(db, "SELECT name FROM sqlite_master WHERE type='view'"),
              std::vector<std::string>{"qv_v_results_live"});
    EXPECT_EQ(textOf(db, "SELECT value FROM qv_settings WHERE key='store_schema_version'"), "2");
    EXPECT_EQ(textOf(db, "PRAGMA journal_mode"), "wal");
    EXPECT_EQ(intOf(db, "PRAGMA foreign_keys"), 1);
    EXPECT_EQ(intOf(db, "PRAGMA busy_timeout"), 5000);
    EXPECT_EQ(cursorOf(store), 0);

    store.close();
    EXPECT_FALSE(store.isOpen());
    EXPECT_TRUE(store.databasePath().empty());
    EXPECT_EQ(store.connection(), nullptr);
    store.close();  // closing a closed store does nothing
}

TEST(WorkingStoreOpen, optionsSetJournalModeAndBusyTimeout) {
    QV::Test::TempDir dir;
    WorkingStore store;
    ASSERT_TRUE(store.openDir(dir.path(), OpenOptions{true, 1234}));
    EXPECT_EQ(textOf(*store.connection(), "PRAGMA journal_mode"), "delete");
    EXPECT_EQ(intOf(*store.connection(), "PRAGMA busy_timeout"), 1234);
}

TEST(WorkingStoreOpen, reopeningCreatesNothingButRenewsTheView) {
    QV::Test::TempDir dir;
    {
        WorkingStore store;
        ASSERT_TRUE(store.openDir(dir.path()));
        // An older definition of the view, as an earlier version might have left it.
        ASSERT_TRUE(store.connection()->exec(
            "DROP VIEW qv_v_results_live; CREATE VIEW qv_v_results_live AS SELECT 1 AS old;"));
        ASSERT_TRUE(store.upsertFeature(zone(1, 1)));
    }
    WorkingStore store;
    ASSERT_TRUE(store.openDir(dir.path()));
    SqliteDb& db = *store.connection();
    EXPECT_EQ(tablesOf(db), kTables);
    EXPECT_EQ(intOf(db, "SELECT COUNT(*) FROM qv_settings WHERE key='store_schema_version'"), 1);
    EXPECT_EQ(intOf(db, "SELECT COUNT(*) FROM qv_features"), 1);
    EXPECT_EQ(intOf(db, "SELECT COUNT(*) FROM pragma_table_info('qv_v_results_live') WHERE name='stale'"), 1);
    EXPECT_EQ(intOf(db, "SELECT COUNT(*) FROM pragma_table_info('qv_v_results_live') WHERE name='old'"), 0);
}

TEST(WorkingStoreOpen, migrationAddsTheRadiusColumnOnce) {
    QV::Test::TempDir dir;
    {
        WorkingStore store;
        ASSERT_TRUE(store.openDir(dir.path()));
        // The table as stores made before the radius existed have it.
        ASSERT_TRUE(store.connection()->exec(
            "DROP TABLE qv_context_sources;"
            "CREATE TABLE qv_context_sources (source_id TEXT PRIMARY KEY, source_path TEXT NOT NULL,"
            " source_layer TEXT NOT NULL, imported_ts TEXT NOT NULL, source_crs TEXT NOT NULL,"
            " reprojected INTEGER NOT NULL DEFAULT 0, aoi_geom BLOB, feature_count INTEGER NOT NULL,"
            " mode TEXT NOT NULL, checksum TEXT);"
            "INSERT INTO qv_context_sources(source_id, source_path, source_layer, imported_ts, source_crs,"
            " feature_count, mode) VALUES('s', 'p', 'l', 't', 'EPSG:3844', 3, 'reference');"));
    }
    for (int pass = 0; pass < 2; ++pass) {
        WorkingStore store;
        ASSERT_TRUE(store.openDir(dir.path()));
        SqliteDb& db = *store.connection();
        EXPECT_EQ(intOf(db, "SELECT COUNT(*) FROM pragma_table_info('qv_context_sources') WHERE name='raza_m'"), 1);
        EXPECT_EQ(intOf(db, "SELECT COUNT(*) FROM qv_context_sources WHERE raza_m IS NULL"), 1);
        EXPECT_EQ(textOf(db, "SELECT value FROM qv_settings WHERE key='store_schema_version'"), "2");
    }
}

TEST(WorkingStoreOpen, openingAnOpenStoreLooksAtNothing) {
    QV::Test::TempDir a, b;
    WorkingStore store;
    ASSERT_TRUE(store.openDir(a.path()));
    ASSERT_TRUE(store.openDir(b.path() / "elsewhere", OpenOptions{true, 1}));
    EXPECT_EQ(store.databasePath(), a.path() / "work.gpkg");
    EXPECT_FALSE(fs::exists(b.path() / "elsewhere"));
    EXPECT_EQ(textOf(*store.connection(), "PRAGMA journal_mode"), "wal");
}

TEST(WorkingStoreOpen, failuresLeaveTheStoreClosed) {
    QV::Test::TempDir dir;
    {
        // The folder cannot be made: a file stands where a parent folder should be.
        QV::Test::writeFile(dir / "plain-file", "x");
        WorkingStore store;
        auto r = store.openDir(dir / "plain-file" / "store");
        ASSERT_FALSE(r.has_value());
        EXPECT_EQ(r.error().code, Core::ErrorCode::Io);
        EXPECT_EQ(r.error().where, "WorkingStore::openDir");
        EXPECT_EQ(r.error().message.rfind("create store dir failed: ", 0), 0u) << r.error().message;
        EXPECT_GT(r.error().message.size(), std::string("create store dir failed: ").size());
        EXPECT_FALSE(store.isOpen());
    }
    {
        // The file cannot be opened: a folder has its name.
        fs::create_directories(dir / "odd" / "work.gpkg");
        WorkingStore store;
        auto r = store.openDir(dir / "odd");
        ASSERT_FALSE(r.has_value());
        EXPECT_EQ(r.error().code, Core::ErrorCode::Sqlite);
        EXPECT_FALSE(store.isOpen());
        EXPECT_TRUE(store.databasePath().empty());
    }
    {
        // The schema cannot be created (one of its tables is already there): nothing of the
        // creation stays behind.
        fs::create_directories(dir / "half");
        {
            auto db = SqliteDb::open(dir / "half" / "work.gpkg", SqliteDb::OpenMode::ReadWriteCreate);
            ASSERT_TRUE(db.has_value());
            ASSERT_TRUE(db->exec("CREATE TABLE qv_vocab(x)"));
        }
        WorkingStore store;
        auto r = store.openDir(dir / "half");
        ASSERT_FALSE(r.has_value());
        EXPECT_EQ(r.error().code, Core::ErrorCode::Sqlite);
        EXPECT_EQ(r.error().where, "SqliteDb::exec");
        EXPECT_FALSE(store.isOpen());
        auto db = SqliteDb::open(dir / "half" / "work.gpkg", SqliteDb::OpenMode::ReadOnly);
        ASSERT_TRUE(db.has_value());
        EXPECT_EQ(tablesOf(*db), std::vector<std::string>{"qv_vocab"});
    }
    {
        auto standalone = WorkingStore::openStandalone(dir / "plain-file" / "x");
        ASSERT_FALSE(standalone.has_value());
        EXPECT_EQ(standalone.error().code, Core::ErrorCode::Io);
    }
}

TEST(WorkingStoreOpen, foreignKeysHoldAndRunsCascade) {
    OpenStore s;
    SqliteDb& db = s.db();
    auto link = db.exec("INSERT INTO qv_link(ac_guid, feature_uuid, ud_generation, last_flush_gen)"
                        " VALUES('g', 'no-such-feature', 1, 1)");
    ASSERT_FALSE(link.has_value());
    EXPECT_EQ(link.error().nativeCode, 19);
    auto feature = db.exec("INSERT INTO qv_features(feature_uuid, layer_id, origin, attr_hash, content_hash)"
                           " VALUES('f', 999, 'element', x'00', x'00')");
    ASSERT_FALSE(feature.has_value());
    EXPECT_EQ(feature.error().nativeCode, 19);

    ASSERT_TRUE(db.exec(
        "INSERT INTO qv_validation_runs(run_id, tier, scope, rulepack_id, template_version, gen_watermark,"
        " started_ts, status) VALUES('r', 0, 'full', 'p', 't', 0, 'now', 'green');"
        "INSERT INTO qv_validation_results(run_id, numar_regula, status, alert, message, gen_at_eval)"
        " VALUES('r', '1', 'Pass', 'Warning', 'm', 0);"
        "DELETE FROM qv_validation_runs WHERE run_id='r';"));
    EXPECT_EQ(intOf(db, "SELECT COUNT(*) FROM qv_validation_results"), 0);
}

TEST(WorkingStoreOpen, copyHoldsEverythingCommittedAndRefusesExistingFiles) {
    OpenStore s;
    ASSERT_TRUE(s.store.upsertFeature(zone(1, 1)));
    // The row is still in the write-ahead log: the copy must hold it all the same.
    ASSERT_TRUE(fs::exists(s.file().string() + "-wal"));

    QV::Test::TempDir out;
    QV::Test::writeFile(out / "taken.gpkg", "keep me");
    auto clash = s.store.copiazaIn(out / "taken.gpkg");
    ASSERT_FALSE(clash.has_value());
    EXPECT_EQ(clash.error().code, Core::ErrorCode::Conflict);
    EXPECT_EQ(clash.error().where, "WorkingStore::copiazaIn");
    EXPECT_EQ(clash.error().message, "destination exists: " + (out / "taken.gpkg").string());
    EXPECT_EQ(QV::Test::readText(out / "taken.gpkg"), "keep me");
    EXPECT_FALSE(s.store.copiazaIn(out.path()).has_value());  // a folder is an entry too

    fs::create_directories(out / "copy");
    ASSERT_TRUE(s.store.copiazaIn(out / "copy" / "work.gpkg"));
    auto copy = WorkingStore::openStandalone(out / "copy");
    ASSERT_TRUE(copy.has_value());
    SqliteDb& db = *(*copy)->connection();
    EXPECT_EQ(intOf(db, "SELECT COUNT(*) FROM qv_features"), 1);
    EXPECT_EQ(intOf(db, "SELECT COUNT(*) FROM qv_settings WHERE key='store_schema_version'"), 1);
    EXPECT_EQ(cursorOf(**copy), cursorOf(s.store));

    s.store.close();
    auto closed = s.store.copiazaIn(out / "again.gpkg");
    ASSERT_FALSE(closed.has_value());
    EXPECT_EQ(closed.error().code, Core::ErrorCode::State);
    EXPECT_EQ(closed.error().message, "store not open");
    EXPECT_EQ(closed.error().where, "WorkingStore::copiazaIn");
}

// The file as other tools see it: the schema, the view, an intact file with intact keys. It is
// not a GeoPackage and nothing here asks GDAL to open it.
TEST(WorkingStoreOpen, sqliteShellSeesAnIntactStore) {
    std::string out;
    QV_NEEDS(::QV::Test::missingProgram("sqlite3"));
    OpenStore s;
    ASSERT_TRUE(s.store.upsertFeature(zone(1, 1)));
    ASSERT_TRUE(s.store.upsertFromSync(zone(2, 1), "ABCDEF01-2345-6789-ABCD-EF0123456789", 1));
    const std::string file = s.file().string();
    auto shell = [&](const std::string& sql) {
        std::string text;
        EXPECT_EQ(QV::Test::runCommand("sqlite3 '" + file + "' \"" + sql + "\"", &text), 0) << sql;
        return text;
    };
    std::string tables;
    for (const auto& t : kTables) tables += t + "\n";
    EXPECT_EQ(shell("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name"), tables);
    EXPECT_EQ(shell("SELECT name FROM sqlite_master WHERE type='view'"), "qv_v_results_live\n");
    EXPECT_EQ(shell("PRAGMA journal_mode"), "wal\n");
    EXPECT_EQ(shell("PRAGMA integrity_check"), "ok\n");
    EXPECT_EQ(shell("PRAGMA foreign_key_check"), "");
    EXPECT_EQ(shell("SELECT value FROM qv_settings WHERE key='store_schema_version'"), "2\n");
    EXPECT_EQ(shell("SELECT ac_guid FROM qv_link"), "abcdef01-2345-6789-abcd-ef0123456789\n");
}

}  // namespace
}  // namespace QV::Store
