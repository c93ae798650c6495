#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "store/RelationRepo.hpp"
#include "store/StoreTestUtil.hpp"
#include "store/WorkingStore.hpp"

namespace QV::Store {
namespace {

using namespace TestUtil;

TEST(WorkingStoreWrites, closedStoreAnswersStoreNotOpen) {
    WorkingStore store;  // never opened
    const auto u = uuidOf(1);
    struct Case {
        const char* where;
        std::function<Core::Status()> call;
    };
    auto status = [](auto r) -> Core::Status {
        if (r) return {};
        return std::unexpected(r.error());
    };
    const Case cases[] = {
        {"WorkingStore::withTransaction", [&] { return store.withTransaction([](SqliteDb&) { return Core::Status(); }); }},
        {"WorkingStore::upsertFeature", [&] { return store.upsertFeature(zone(1, 1)); }},
        {"WorkingStore::upsertContextFeature", [&] { return store.upsertContextFeature(zone(1, 1), u); }},
        {"WorkingStore::inlocuiesteGeometria", [&] { return store.inlocuiesteGeometria(u, square(0, 0, 1)); }},
        {"WorkingStore::markOrphaned", [&] { return store.markOrphaned(u); }},
        {"WorkingStore::writeCalc", [&] { return store.writeCalc(u.toString(), "{}"); }},
        {"WorkingStore::writeShrunkCache", [&] { return status(store.writeShrunkCache({})); }},
        {"WorkingStore::recomputeDerivedRelations", [&] { return store.recomputeDerivedRelations({}, {}); }},
        {"WorkingStore::acGuidsForFeature", [&] { return status(store.acGuidsForFeature(u)); }},
        {"WorkingStore::syncLookup", [&] { return status(store.syncLookup("g")); }},
        {"WorkingStore::upsertFromSync", [&] { return status(store.upsertFromSync(zone(1, 1), "g", 1)); }},
        {"WorkingStore::orphanRowSnapshot", [&] { return status(store.orphanRowSnapshot("g")); }},
        {"WorkingStore::orphanFromSync", [&] { return status(store.orphanFromSync("g")); }},
        {"WorkingStore::changeCursor", [&] { return status(store.changeCursor()); }},
    };
    for (const auto& c : cases) {
        auto r = c.call();
        ASSERT_FALSE(r.has_value()) << c.where;
        EXPECT_EQ(r.error().code, Core::ErrorCode::State) << c.where;
        EXPECT_EQ(r.error().message, "store not open") << c.where;
        EXPECT_EQ(r.error().where, c.where);
        EXPECT_FALSE(r.error().nativeCode.has_value());
    }
    auto gen = store.generationOf(u);
    ASSERT_TRUE(gen.has_value());
    EXPECT_FALSE(gen->has_value());
}

TEST(WorkingStoreWrites, transactionKeepsAllOrNothing) {
    OpenStore s;
    auto insertTwoThen = [](Core::Status tail) {
        return [tail](SqliteDb& db) -> Core::Status {
            if (auto r = db.exec("INSERT INTO qv_settings(key, value) VALUES('a', '1'), ('b', '2')"); !r) return r;
            return tail;
        };
    };
    auto failed = s.store.withTransaction(insertTwoThen(Core::fail(Core::ErrorCode::Invalid, "body says no")));
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error().message, "body says no");
    EXPECT_EQ(intOf(s.db(), "SELECT COUNT(*) FROM qv_settings WHERE key IN ('a', 'b')"), 0);

    // A body that throws is rolled back before the exception goes on; the store stays usable.
    EXPECT_THROW((void)s.store.withTransaction([](SqliteDb& db) -> Core::Status {
        (void)db.exec("INSERT INTO qv_settings(key, value) VALUES('c', '3')");
        throw std::runtime_error("boom");
    }),
                 std::runtime_error);
    EXPECT_EQ(intOf(s.db(), "SELECT COUNT(*) FROM qv_settings WHERE key = 'c'"), 0);

    ASSERT_TRUE(s.store.withTransaction(insertTwoThen({})));
    EXPECT_EQ(intOf(s.db(), "SELECT COUNT(*) FROM qv_settings WHERE key IN ('a', 'b')"), 2);

    // Transactions do not nest: the inner BEGIN fails and the outer one rolls back.
    auto nested = s.store.withTransaction([&](SqliteDb& db) -> Core::Status {
        if (auto r = db.exec("INSERT INTO qv_settings(key, value) VALUES('d', '4')"); !r) return r;
        return s.store.withTransaction([](SqliteDb&) { return Core::Status(); });
    });
    ASSERT_FALSE(nested.has_value());
    EXPECT_EQ(intOf(s.db(), "SELECT COUNT(*) FROM qv_settings WHERE key = 'd'"), 0);
}

TEST(WorkingStoreWrites, commitFailureRollsBackAndReports) {
    OpenStore s;
    // A deferred foreign key is checked only at COMMIT.
    ASSERT_TRUE(s.db().exec("PRAGMA defer_foreign_keys = ON"));
    auto r = s.store.withTransaction([](SqliteDb& db) {
        return db.exec("INSERT INTO qv_link(ac_guid, feature_uuid, ud_generation, last_flush_gen)"
                       " VALUES('g', 'missing', 1, 1)");
    });
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().nativeCode, 19);
    EXPECT_EQ(intOf(s.db(), "SELECT COUNT(*) FROM qv_link"), 0);
    EXPECT_TRUE(s.store.withTransaction([](SqliteDb&) { return Core::Status(); }));
}

TEST(WorkingStoreWrites, calcIsADisplayCache) {
    OpenStore s;
    ASSERT_TRUE(s.store.upsertFeature(zone(1, 3)));
    const auto u = uuidOf(1).toString();
    const auto before = textOf(s.db(), "SELECT updated_ts FROM qv_features WHERE feature_uuid=?1", u);
    const auto cursor = cursorOf(s.store);
    ASSERT_TRUE(s.store.markOrphaned(uuidOf(1)));
    const auto orphanedCursor = cursorOf(s.store);
    ASSERT_TRUE(s.store.writeCalc(u, R"({"Arie_ZF":100.0})"));
    EXPECT_EQ(textOf(s.db(), "SELECT calc FROM qv_features WHERE feature_uuid=?1", u), R"({"Arie_ZF":100.0})");
    EXPECT_EQ(genOf(s.db(), uuidOf(1)), 3);
    EXPECT_EQ(textOf(s.db(), "SELECT updated_ts FROM qv_features WHERE feature_uuid=?1", u), before);
    EXPECT_GT(orphanedCursor, cursor);
    EXPECT_EQ(cursorOf(s.store), orphanedCursor);
    EXPECT_TRUE(s.store.writeCalc(uuidOf(9).toString(), "{}"));
    EXPECT_EQ(intOf(s.db(), "SELECT COUNT(*) FROM qv_features"), 1);
}

TEST(WorkingStoreWrites, shrunkCacheWritesOnlyCurrentGenerations) {
    OpenStore s;
    for (std::uint8_t n = 1; n <= 3; ++n) ASSERT_TRUE(s.store.upsertFeature(zone(n, 2)));
    ASSERT_TRUE(s.store.inlocuiesteGeometria(uuidOf(2), square(0, 0, 5)));  // now at generation 3
    const auto cursor = cursorOf(s.store);

    std::vector<ShrunkCacheWrite> entries = {
        {uuidOf(1).toString(), 2, 77, std::vector<std::uint8_t>{1, 2, 3}},
        {uuidOf(2).toString(), 2, 77, std::vector<std::uint8_t>{4}},
        {uuidOf(3).toString(), 2, 77, std::nullopt},
    };
    auto written = s.store.writeShrunkCache(entries);
    ASSERT_TRUE(written.has_value());
    EXPECT_EQ(*written, 2);
    auto shrunk = [&](std::uint8_t n, const char* col) {
        return intOf(s.db(), std::string("SELECT ") + col + " FROM qv_features WHERE feature_uuid=?1",
                     uuidOf(n).toString());
    };
    EXPECT_EQ(shrunk(1, "length(shrunkGeom)"), 3);
    EXPECT_EQ(shrunk(1, "shrunkGen"), 2);
    EXPECT_EQ(shrunk(1, "shrunkParamsHash"), 77);
    EXPECT_EQ(shrunk(2, "shrunkGen"), std::nullopt);  // moved on: untouched
    EXPECT_EQ(shrunk(3, "shrunkGeom IS NULL"), 1);    // collapsed: NULL, still written
    EXPECT_EQ(shrunk(3, "shrunkGen"), 2);
    EXPECT_EQ(cursorOf(s.store), cursor);  // a cache write is no content change

    EXPECT_EQ(s.store.writeShrunkCache({}), 0);
    s.store.setShrunkCacheOff(true);
    EXPECT_EQ(s.store.writeShrunkCache(entries), 0);
    s.store.setShrunkCacheOff(false);

    entries[2].shrunkGeom = std::vector<std::uint8_t>{};
    entries[0].paramsHash = 99;
    auto bad = s.store.writeShrunkCache(entries);
    ASSERT_FALSE(bad.has_value());
    EXPECT_EQ(bad.error().code, Core::ErrorCode::State);
    EXPECT_EQ(bad.error().message, "empty non-null wkb for " + uuidOf(3).toString());
    EXPECT_EQ(bad.error().where, "WorkingStore::writeShrunkCache");
    EXPECT_EQ(shrunk(1, "shrunkParamsHash"), 77);
}

TEST(WorkingStoreWrites, derivedRelationsAreReplacedAsOneUnit) {
    OpenStore s;
    const Relation authored{"within_plan", uuidOf(1), uuidOf(2), true, ""};
    const Relation oldDerived{"within_plan", uuidOf(3), uuidOf(2), false, "within:PlanSpatial"};
    const Relation otherKind{"rlu_of_zone", uuidOf(4), uuidOf(5), false, "code-join:Cod_ZF"};
    ASSERT_TRUE(s.store.recomputeDerivedRelations({}, {authored, oldDerived, otherKind}));
    ASSERT_EQ(intOf(s.db(), "SELECT COUNT(*) FROM qv_relations"), 3);
    EXPECT_EQ(intOf(s.db(), "SELECT COUNT(*) FROM qv_relations WHERE derivation IS NULL"), 1);

    // The second insert fails: the old derived rows stay.
    ASSERT_TRUE(s.db().exec("CREATE TEMP TRIGGER refuse AFTER INSERT ON qv_relations WHEN NEW.rel_kind = 'boom'"
                            " BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    const Relation fresh{"within_plan", uuidOf(6), uuidOf(2), false, "within:PlanSpatial"};
    const Relation boom{"boom", uuidOf(7), uuidOf(2), false, "x"};
    auto failed = s.store.recomputeDerivedRelations({"within_plan", "within_intravilan"}, {fresh, boom});
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(textsOf(s.db(), "SELECT src_uuid FROM qv_relations ORDER BY rel_id"),
              (std::vector<std::string>{uuidOf(1).toString(), uuidOf(3).toString(), uuidOf(4).toString()}));

    ASSERT_TRUE(s.store.recomputeDerivedRelations({"within_plan", "within_intravilan"}, {fresh}));
    EXPECT_EQ(textsOf(s.db(), "SELECT src_uuid FROM qv_relations ORDER BY rel_id"),
              (std::vector<std::string>{uuidOf(1).toString(), uuidOf(4).toString(), uuidOf(6).toString()}));
    EXPECT_EQ(textsOf(s.db(), "SELECT origin || ':' || derivation FROM qv_relations WHERE rel_id = (SELECT MAX(rel_id) FROM qv_relations)"),
              std::vector<std::string>{"derived:within:PlanSpatial"});
}

TEST(WorkingStoreWrites, lookupsSeeOnlyActiveFeatures) {
    OpenStore s;
    ASSERT_TRUE(s.store.upsertFromSync(zone(1, 4), "guid-b", 1));
    ASSERT_TRUE(s.store.upsertFromSync(zone(1, 4), "guid-a", 1));
    ASSERT_TRUE(s.db().exec("UPDATE qv_link SET part_index = 1 WHERE ac_guid = 'guid-a'"));
    EXPECT_EQ(s.store.generationOf(uuidOf(1)).value(), std::optional<std::int64_t>(5));
    EXPECT_EQ(s.store.acGuidsForFeature(uuidOf(1)).value(), (std::vector<std::string>{"guid-b", "guid-a"}));

    ASSERT_TRUE(s.store.markOrphaned(uuidOf(1)));
    EXPECT_EQ(s.store.generationOf(uuidOf(1)).value(), std::optional<std::int64_t>());
    EXPECT_EQ(s.store.acGuidsForFeature(uuidOf(1)).value(), std::vector<std::string>{});
    EXPECT_EQ(s.store.generationOf(uuidOf(9)).value(), std::optional<std::int64_t>());
}

TEST(WorkingStoreWrites, upsertsHandTheirWorkToTheRepository) {
    OpenStore s;
    const auto source = uuidOf(200);
    ASSERT_TRUE(s.store.upsertContextFeature(zone(1, 1, "", "ParceleCadastrale"), source));
    EXPECT_EQ(textOf(s.db(), "SELECT origin || '|' || source_ref FROM qv_features WHERE feature_uuid=?1",
                     uuidOf(1).toString()),
              "context|" + source.toString());
    ASSERT_TRUE(s.store.upsertFeature(zone(1, 2)));
    EXPECT_EQ(textOf(s.db(), "SELECT origin FROM qv_features WHERE feature_uuid=?1", uuidOf(1).toString()), "element");
    EXPECT_EQ(intOf(s.db(), "SELECT source_ref IS NULL FROM qv_features WHERE feature_uuid=?1", uuidOf(1).toString()), 1);

    auto missing = s.store.inlocuiesteGeometria(uuidOf(9), square(0, 0, 1));
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error().code, Core::ErrorCode::NotFound);
}

}  // namespace
}  // namespace QV::Store
