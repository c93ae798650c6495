// The batch scope: one transaction around many units of work, each in a savepoint of its own.

#include <gtest/gtest.h>

#include "StoreTestUtil.hpp"

namespace QV::Store {
namespace {

using TestUtil::OpenStore;
using TestUtil::intOf;
using TestUtil::zone;

std::int64_t features(SqliteDb& db) { return intOf(db, "SELECT count(*) FROM qv_features").value_or(-1); }
std::int64_t links(SqliteDb& db) { return intOf(db, "SELECT count(*) FROM qv_link").value_or(-1); }

TEST(WorkingStoreBatch, aFailingUnitRollsBackOnlyItselfAndNothingIsDurableBeforeTheCommit) {
    OpenStore s;
    ASSERT_TRUE(s.store.beginBatch().has_value());
    EXPECT_TRUE(s.store.inBatch());
    ASSERT_TRUE(s.store.withSavepoint([&](SqliteDb&) -> Core::Status {
                            auto r = s.store.upsertFromSync(zone(1, 1), "00000000-0000-4000-8000-000000000001", 1);
                            if (!r) return Core::fail(std::move(r.error()));
                            return {};
                        })
                    .has_value());
    // The second unit writes its feature and then fails: its feature goes, the first stays.
    auto failed = s.store.withSavepoint([&](SqliteDb&) -> Core::Status {
        auto r = s.store.upsertFromSync(zone(2, 1), "00000000-0000-4000-8000-000000000002", 1);
        if (!r) return Core::fail(std::move(r.error()));
        return Core::fail(Core::ErrorCode::Io, "later step failed");
    });
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ("later step failed", failed.error().message);
    EXPECT_THROW((void)s.store.withSavepoint([](SqliteDb& db) -> Core::Status {
        (void)db.exec("DELETE FROM qv_link");
        throw std::runtime_error("unit threw");
    }),
                 std::runtime_error);
    EXPECT_EQ(1, features(s.db()));
    EXPECT_EQ(1, links(s.db())) << "a throwing unit is rolled back too";

    // Another connection sees nothing until the commit.
    auto other = SqliteDb::open(s.file(), SqliteDb::OpenMode::ReadOnly);
    ASSERT_TRUE(other.has_value());
    EXPECT_EQ(0, features(*other));
    ASSERT_TRUE(s.store.commitBatch().has_value());
    EXPECT_FALSE(s.store.inBatch());
    EXPECT_EQ(1, features(*other));
}

TEST(WorkingStoreBatch, aRolledBackOrClosedBatchLeavesNothingAndOnlyOneBatchIsOpenAtATime) {
    OpenStore s;
    ASSERT_TRUE(s.store.beginBatch().has_value());
    auto twice = s.store.beginBatch();
    ASSERT_FALSE(twice.has_value());
    EXPECT_EQ(Core::ErrorCode::Conflict, twice.error().code);
    ASSERT_TRUE(s.store.upsertFromSync(zone(1, 1), "00000000-0000-4000-8000-000000000001", 1).has_value());
    ASSERT_TRUE(s.store.orphanFromSync("00000000-0000-4000-8000-000000000001").has_value());
    s.store.rollbackBatch();
    EXPECT_EQ(0, features(s.db()));

    ASSERT_TRUE(s.store.beginBatch().has_value());
    ASSERT_TRUE(s.store.upsertFromSync(zone(3, 1), "00000000-0000-4000-8000-000000000003", 1).has_value());
    const auto folder = s.file().parent_path();
    s.store.close();
    EXPECT_FALSE(s.store.inBatch());
    ASSERT_TRUE(s.store.openDir(folder).has_value());
    EXPECT_EQ(0, features(s.db()));

    // Savepoints and the commit belong to a batch; outside one the store's own writes keep
    // their own transactions.
    bool ran = false;
    auto outside = s.store.withSavepoint([&](SqliteDb&) {
        ran = true;
        return Core::Status{};
    });
    ASSERT_FALSE(outside.has_value());
    EXPECT_EQ("no batch is open", outside.error().message);
    EXPECT_FALSE(ran);
    EXPECT_FALSE(s.store.commitBatch().has_value());
    ASSERT_TRUE(s.store.upsertFromSync(zone(4, 1), "00000000-0000-4000-8000-000000000004", 1).has_value());
    EXPECT_EQ(1, features(s.db()));

    WorkingStore closed;
    EXPECT_EQ(20, closed.beginBatch().error().codeNumber());
    EXPECT_EQ(20, closed.withSavepoint([](SqliteDb&) { return Core::Status{}; }).error().codeNumber());
}

// Layer ids are remembered for the length of a batch only. A unit rolled back takes its new layer
// row with it, and the id goes to the next new layer: a write after that must not use the old id.
TEST(WorkingStoreBatch, aLayerAddedInARolledBackUnitIsLookedUpAgain) {
    OpenStore s;
    const auto layerOf = [&](std::uint8_t n) {
        return TestUtil::textOf(s.db(),
                                "SELECT l.name FROM qv_features f JOIN qv_schema_layers l ON l.layer_id = f.layer_id"
                                " WHERE f.feature_uuid = ?1",
                                TestUtil::uuidOf(n).toString());
    };
    ASSERT_TRUE(s.store.beginBatch().has_value());
    ASSERT_TRUE(s.store.upsertFeature(zone(1, 1, "L1a", "ZFPropusa")).has_value());
    auto failed = s.store.withSavepoint([&](SqliteDb&) -> Core::Status {
        if (auto up = s.store.upsertFeature(zone(2, 1, "L1a", "UTR")); !up) return up;
        return Core::fail(Core::ErrorCode::Io, "later step failed");
    });
    ASSERT_FALSE(failed.has_value());
    ASSERT_TRUE(s.store.upsertFeature(zone(3, 1, "L1a", "ZonaProtejata")).has_value());
    ASSERT_TRUE(s.store.upsertFeature(zone(4, 1, "L1a", "UTR")).has_value());
    ASSERT_TRUE(s.store.upsertFeature(zone(5, 1, "L1a", "ZFPropusa")).has_value());
    ASSERT_TRUE(s.store.commitBatch().has_value());

    EXPECT_EQ(layerOf(1), "ZFPropusa");
    EXPECT_EQ(layerOf(2), std::nullopt);
    EXPECT_EQ(layerOf(3), "ZonaProtejata");
    EXPECT_EQ(layerOf(4), "UTR");
    EXPECT_EQ(layerOf(5), "ZFPropusa");
    EXPECT_EQ(intOf(s.db(), "SELECT count(*) FROM qv_schema_layers"), 3);

    // A batch rolled back whole forgets its layers too.
    ASSERT_TRUE(s.store.beginBatch().has_value());
    ASSERT_TRUE(s.store.upsertFeature(zone(6, 1, "L1a", "Parcela")).has_value());
    s.store.rollbackBatch();
    ASSERT_TRUE(s.store.beginBatch().has_value());
    ASSERT_TRUE(s.store.upsertFeature(zone(7, 1, "L1a", "Cladire")).has_value());
    ASSERT_TRUE(s.store.upsertFeature(zone(8, 1, "L1a", "Parcela")).has_value());
    ASSERT_TRUE(s.store.commitBatch().has_value());
    EXPECT_EQ(layerOf(7), "Cladire");
    EXPECT_EQ(layerOf(8), "Parcela");
}

}  // namespace
}  // namespace QV::Store
