#include "store/ChangeCursor.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "store/FeatureRepo.hpp"
#include "store/StoreTestUtil.hpp"

namespace QV::Store {
namespace {

using namespace TestUtil;

std::int64_t sumOfGenerations(SqliteDb& db) {
    return intOf(db, "SELECT COALESCE(SUM(qv_gen), 0) FROM qv_features WHERE state='active'").value_or(-1);
}

TEST(ChangeCursor, movesOnEveryContentChangeAndOnlyThen) {
    OpenStore s;
    struct Step {
        const char* name;
        std::function<Core::Status()> write;
        bool moves;
    };
    std::vector<ShrunkCacheWrite> cache = {{uuidOf(1).toString(), 2, 1, std::vector<std::uint8_t>{1}}};
    const Step steps[] = {
        {"create", [&] { return s.store.upsertFeature(zone(1, 1)); }, true},
        {"update", [&] { return s.store.upsertFeature(zone(1, 2, "L2")); }, true},
        {"calc", [&] { return s.store.writeCalc(uuidOf(1).toString(), R"({"Arie_ZF":1.0})"); }, false},
        {"shrunk cache",
         [&]() -> Core::Status {
             auto r = s.store.writeShrunkCache(cache);
             if (!r) return std::unexpected(r.error());
             return *r == 1 ? Core::Status() : Core::fail(Core::ErrorCode::Invalid, "cache not written");
         },
         false},
        {"geometry", [&] { return s.store.inlocuiesteGeometria(uuidOf(1), square(0, 0, 3)); }, true},
        {"orphan", [&] { return s.store.markOrphaned(uuidOf(1)); }, true},
        {"orphan again", [&] { return s.store.markOrphaned(uuidOf(1)); }, false},
        {"back", [&] { return s.store.upsertFeature(zone(1, 1)); }, true},
        {"failed write", [&] {
             auto r = s.store.withTransaction([](SqliteDb& db) -> Core::Status {
                 if (auto w = FeatureRepo::insertElementFeature(db, zone(2, 1)); !w) return w;
                 return Core::fail(Core::ErrorCode::Invalid, "roll back");
             });
             return r ? Core::fail(Core::ErrorCode::Invalid, "should have failed") : Core::Status();
         },
         false},
    };
    std::int64_t last = cursorOf(s.store);
    for (const auto& step : steps) {
        ASSERT_TRUE(step.write()) << step.name;
        const std::int64_t now = cursorOf(s.store);
        if (step.moves) EXPECT_GT(now, last) << step.name;
        else EXPECT_EQ(now, last) << step.name;
        last = now;
    }
}

// Orphaning a feature of generation 1 and creating another at generation 1 leaves the sum of
// generations unchanged; the cursor must still move, and layer-scope results must read stale.
TEST(ChangeCursor, anOrphaningAndACreationDoNotCancelOut) {
    OpenStore s;
    ASSERT_TRUE(s.store.upsertFromSync(zone(1, 1), "guid-a", 1));
    const auto sumBefore = sumOfGenerations(s.db());
    const auto cursorBefore = cursorOf(s.store);
    ASSERT_TRUE(s.db().exec(
        "INSERT INTO qv_validation_runs(run_id, tier, scope, rulepack_id, template_version, gen_watermark,"
        " started_ts, status) VALUES('r', 0, 'full', 'p', 't', 0, 'now', 'green');"
        "INSERT INTO qv_validation_results(run_id, numar_regula, status, alert, layer_name, message, gen_at_eval)"
        " VALUES('r', '1', 'Pass', 'Blocker', 'ZFPropusa', 'layer scope', " + std::to_string(cursorBefore) + ");"));
    EXPECT_EQ(intOf(s.db(), "SELECT stale FROM qv_v_results_live"), 0);

    ASSERT_TRUE(s.store.orphanFromSync("guid-a"));
    ASSERT_TRUE(s.store.upsertFromSync(zone(2, 1), "guid-b", 1));
    EXPECT_EQ(sumOfGenerations(s.db()), sumBefore);  // the old cursor would not have noticed
    EXPECT_GT(cursorOf(s.store), cursorBefore);
    EXPECT_EQ(intOf(s.db(), "SELECT stale FROM qv_v_results_live"), 1);
}

TEST(ChangeCursor, resultsViewComparesFeaturesAndTheCursor) {
    OpenStore s;
    ASSERT_TRUE(s.store.upsertFeature(zone(1, 3)));
    ASSERT_TRUE(s.store.upsertFeature(zone(2, 1)));
    const auto cursor = cursorOf(s.store);
    const std::string u1 = uuidOf(1).toString(), u2 = uuidOf(2).toString();
    ASSERT_TRUE(s.db().exec(
        "INSERT INTO qv_validation_runs(run_id, tier, scope, rulepack_id, template_version, gen_watermark,"
        " started_ts, status) VALUES('r', 0, 'full', 'p', 't', 0, 'now', 'green');"
        "INSERT INTO qv_validation_results(result_id, run_id, numar_regula, status, alert, feature_uuid, message,"
        " gen_at_eval) VALUES(1, 'r', '1', 'Fail', 'Blocker', '" + u1 + "', 'm', 3),"
        " (2, 'r', '2', 'Fail', 'Blocker', '" + u2 + "', 'm', 1),"
        " (3, 'r', '3', 'Pass', 'Warning', NULL, 'file scope', " + std::to_string(cursor) + ");"));
    auto staleFlags = [&] { return textsOf(s.db(), "SELECT stale FROM qv_v_results_live ORDER BY result_id"); };
    EXPECT_EQ(staleFlags(), (std::vector<std::string>{"0", "0", "0"}));
    EXPECT_EQ(intOf(s.db(), "SELECT COUNT(*) FROM pragma_table_info('qv_v_results_live')"), 13);

    ASSERT_TRUE(s.store.markOrphaned(uuidOf(2)));  // an orphaned feature's results are always stale
    EXPECT_EQ(staleFlags(), (std::vector<std::string>{"0", "1", "1"}));
    ASSERT_TRUE(s.store.inlocuiesteGeometria(uuidOf(1), square(1, 1, 1)));
    EXPECT_EQ(staleFlags(), (std::vector<std::string>{"1", "1", "1"}));
}

// A store file made before the counter existed starts it at the sum of active generations, so
// results that were fresh then stay fresh.
TEST(ChangeCursor, olderStoresStartAtTheirSumOfGenerations) {
    QV::Test::TempDir dir;
    {
        WorkingStore store;
        ASSERT_TRUE(store.openDir(dir.path()));
        ASSERT_TRUE(store.upsertFeature(zone(1, 4)));
        ASSERT_TRUE(store.upsertFeature(zone(2, 3)));
        ASSERT_TRUE(store.upsertFeature(zone(3, 9)));
        ASSERT_TRUE(store.markOrphaned(uuidOf(3)));
        ASSERT_TRUE(store.connection()->exec(
            "DELETE FROM qv_settings WHERE key = 'change_cursor';"
            "DROP TRIGGER qv_change_cursor_insert; DROP TRIGGER qv_change_cursor_delete;"
            "DROP TRIGGER qv_change_cursor_update;"));
    }
    WorkingStore store;
    ASSERT_TRUE(store.openDir(dir.path()));
    EXPECT_EQ(cursorOf(store), 7);
    ASSERT_TRUE(store.upsertFeature(zone(4, 1)));
    EXPECT_EQ(cursorOf(store), 8);
    store.close();
    ASSERT_TRUE(store.openDir(dir.path()));  // reopening keeps the counter
    EXPECT_EQ(cursorOf(store), 8);
    auto direct = readChangeCursor(*store.connection());
    ASSERT_TRUE(direct.has_value());
    EXPECT_EQ(*direct, 8);
}

// Any writer of the file moves the cursor, not only the store's own operations.
TEST(ChangeCursor, anotherConnectionsWritesMoveItToo) {
    OpenStore s;
    ASSERT_TRUE(s.store.upsertFeature(zone(1, 1)));
    const auto before = cursorOf(s.store);
    {
        auto other = SqliteDb::open(s.file(), SqliteDb::OpenMode::ReadWrite);
        ASSERT_TRUE(other.has_value());
        ASSERT_TRUE(other->exec("DELETE FROM qv_features"));
    }
    EXPECT_EQ(cursorOf(s.store), before + 1);
}

}  // namespace
}  // namespace QV::Store
