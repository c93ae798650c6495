#include <gtest/gtest.h>

#include <string>

#include "store/GuidText.hpp"
#include "store/StoreTestUtil.hpp"
#include "store/SyncDecision.hpp"
#include "store/WorkingStore.hpp"

namespace QV::Store {
namespace {

using namespace TestUtil;

const std::string kGuidA = "0a1b2c3d-0000-4000-8000-00000000000a";
const std::string kGuidB = "0a1b2c3d-0000-4000-8000-00000000000b";

struct LinkRow {
    std::string feature;
    std::int64_t part = 0, ud = 0, flush = 0;
};

std::optional<LinkRow> linkOf(SqliteDb& db, const std::string& guid) {
    auto st = db.prepare("SELECT feature_uuid, part_index, ud_generation, last_flush_gen FROM qv_link WHERE ac_guid=?1");
    EXPECT_TRUE(st.has_value());
    (void)st->bindText(1, guid);
    auto row = st->step();
    if (!row || !*row) return std::nullopt;
    return LinkRow{std::string(st->columnText(0)), st->columnInt64(1), st->columnInt64(2), st->columnInt64(3)};
}

TEST(WorkingStoreSync, lookupReportsTheLinkedFeatureWhateverItsState) {
    OpenStore s;
    auto none = s.store.syncLookup(kGuidA);
    ASSERT_TRUE(none.has_value());
    EXPECT_FALSE(none->has_value());

    const auto f = zone(1, 3);
    ASSERT_TRUE(s.store.upsertFromSync(f, kGuidA, 2));
    auto found = s.store.syncLookup(kGuidA);
    ASSERT_TRUE(found.has_value() && found->has_value());
    EXPECT_EQ((*found)->generation, 3);
    EXPECT_EQ((*found)->contentHash, f.contentHash);
    EXPECT_FALSE((*found)->orphaned);

    ASSERT_TRUE(s.store.markOrphaned(f.uuid));
    ASSERT_TRUE(s.db().exec("UPDATE qv_features SET content_hash = x'0102'; UPDATE qv_link_parts SET part_hash = x'0102'"));
    found = s.store.syncLookup(kGuidA);
    ASSERT_TRUE(found.has_value() && found->has_value());
    EXPECT_TRUE((*found)->orphaned);
    EXPECT_EQ((*found)->contentHash, (std::array<std::uint8_t, 32>{}));  // wrong size reads as zeros
}

TEST(WorkingStoreSync, upsertOfANewElementInsertsFeatureAndLink) {
    OpenStore s;
    auto out = s.store.upsertFromSync(zone(1, 1), kGuidA, 4);
    ASSERT_TRUE(out.has_value());
    EXPECT_FALSE(out->replacedRow.has_value());
    EXPECT_FALSE(out->replacedRowUnreadable);
    EXPECT_EQ(out->generation, 1);
    auto link = linkOf(s.db(), kGuidA);
    ASSERT_TRUE(link.has_value());
    EXPECT_EQ(link->feature, uuidOf(1).toString());
    EXPECT_EQ(link->part, 0);
    EXPECT_EQ(link->ud, 4);
    EXPECT_EQ(link->flush, 1);
}

TEST(WorkingStoreSync, upsertOfTheSameFeatureKeepsThePartIndex) {
    OpenStore s;
    ASSERT_TRUE(s.store.upsertFromSync(zone(1, 1), kGuidA, 1));
    ASSERT_TRUE(s.db().exec("UPDATE qv_link SET part_index = 3"));
    auto out = s.store.upsertFromSync(zone(1, 2, "L2"), kGuidA, 2);
    ASSERT_TRUE(out.has_value());
    EXPECT_FALSE(out->replacedRow.has_value());
    EXPECT_EQ(stateOf(s.db(), uuidOf(1)), "active");
    EXPECT_EQ(genOf(s.db(), uuidOf(1)), 2);
    auto link = linkOf(s.db(), kGuidA);
    EXPECT_EQ(link->part, 3);
    EXPECT_EQ(link->ud, 2);
    EXPECT_EQ(link->flush, 2);
}

TEST(WorkingStoreSync, movingAnElementToAnotherFeatureOrphansTheOldOne) {
    OpenStore s;
    ASSERT_TRUE(s.store.upsertFromSync(zone(1, 5), kGuidA, 1));
    auto before = s.store.orphanRowSnapshot(kGuidA);
    ASSERT_TRUE(before.has_value() && before->has_value());

    auto out = s.store.upsertFromSync(zone(2, 1), kGuidA, 1);
    ASSERT_TRUE(out.has_value());
    ASSERT_TRUE(out->replacedRow.has_value());
    EXPECT_EQ(*out->replacedRow, **before);
    EXPECT_EQ(out->replacedRow->featureUuid, uuidOf(1).toString());
    EXPECT_EQ(out->replacedRow->generation, 5);
    EXPECT_EQ(out->replacedRow->layerName, "ZFPropusa");
    EXPECT_EQ(out->replacedRow->attributes, R"({"Cod_ZF":"L1a"})");
    EXPECT_EQ(out->replacedRow->calc, "{}");
    EXPECT_FALSE(out->replacedRowUnreadable);
    EXPECT_EQ(stateOf(s.db(), uuidOf(1)), "orphaned");
    EXPECT_EQ(intOf(s.db(), "SELECT orphaned_ts IS NOT NULL FROM qv_features WHERE feature_uuid=?1",
                    uuidOf(1).toString()),
              1);
    EXPECT_EQ(linkOf(s.db(), kGuidA)->feature, uuidOf(2).toString());

    // Moving on again from an already orphaned feature orphans nothing more.
    ASSERT_TRUE(s.store.markOrphaned(uuidOf(2)));
    out = s.store.upsertFromSync(zone(3, 1), kGuidA, 1);
    ASSERT_TRUE(out.has_value());
    EXPECT_FALSE(out->replacedRow.has_value());
    EXPECT_FALSE(out->replacedRowUnreadable);
}

TEST(WorkingStoreSync, anUnreadableOldRowIsFlaggedAndStillOrphaned) {
    OpenStore s;
    ASSERT_TRUE(s.store.upsertFromSync(zone(1, 1), kGuidA, 1));
    ASSERT_TRUE(s.db().exec("UPDATE qv_features SET content_hash = zeroblob(31)"));
    auto snapshot = s.store.orphanRowSnapshot(kGuidA);
    ASSERT_FALSE(snapshot.has_value());
    EXPECT_EQ(snapshot.error().code, Core::ErrorCode::State);
    EXPECT_EQ(snapshot.error().message, "stored content_hash has wrong size");
    EXPECT_EQ(snapshot.error().where, "WorkingStore::readActiveLinkedRow");

    auto out = s.store.upsertFromSync(zone(2, 1), kGuidA, 1);
    ASSERT_TRUE(out.has_value());
    EXPECT_FALSE(out->replacedRow.has_value());
    EXPECT_TRUE(out->replacedRowUnreadable);
    EXPECT_EQ(stateOf(s.db(), uuidOf(1)), "orphaned");
}

TEST(WorkingStoreSync, aFailedUpsertChangesNothing) {
    OpenStore s;
    ASSERT_TRUE(s.store.upsertFromSync(zone(1, 1), kGuidA, 1));
    const auto cursor = cursorOf(s.store);
    // The link write fails after the old feature was orphaned and the new one written.
    ASSERT_TRUE(s.db().exec("CREATE TEMP TRIGGER refuse BEFORE UPDATE ON qv_link"
                            " BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    auto out = s.store.upsertFromSync(zone(2, 1), kGuidA, 1);
    ASSERT_FALSE(out.has_value());
    EXPECT_EQ(out.error().code, Core::ErrorCode::Sqlite);
    EXPECT_EQ(stateOf(s.db(), uuidOf(1)), "active");
    EXPECT_EQ(stateOf(s.db(), uuidOf(2)), std::nullopt);
    EXPECT_EQ(linkOf(s.db(), kGuidA)->feature, uuidOf(1).toString());
    EXPECT_EQ(cursorOf(s.store), cursor);
}

TEST(WorkingStoreSync, orphaningARemovedElement) {
    OpenStore s;
    ASSERT_TRUE(s.store.upsertFromSync(zone(1, 2), kGuidA, 1));
    ASSERT_TRUE(s.db().exec("UPDATE qv_features SET attrs = ''"));
    auto snapshot = s.store.orphanRowSnapshot(kGuidA);
    ASSERT_TRUE(snapshot.has_value() && snapshot->has_value());
    EXPECT_EQ((*snapshot)->attributes, "{}");

    ASSERT_TRUE(s.store.orphanFromSync(kGuidA));
    EXPECT_EQ(stateOf(s.db(), uuidOf(1)), "orphaned");
    EXPECT_EQ(genOf(s.db(), uuidOf(1)), 2);
    EXPECT_FALSE(linkOf(s.db(), kGuidA).has_value());
    EXPECT_TRUE(s.store.acGuidsForFeature(uuidOf(1))->empty());
    EXPECT_TRUE(s.store.orphanFromSync(kGuidA));  // nothing left to do: still a success
    auto gone = s.store.orphanRowSnapshot(kGuidA);
    ASSERT_TRUE(gone.has_value());
    EXPECT_FALSE(gone->has_value());
}

// One element GUID, one link: the host may spell it in upper case, the pending changes in lower
// case; both must find the same row.
TEST(WorkingStoreSync, elementGuidTextIsOneFormWhateverTheCaseGiven) {
    EXPECT_EQ(guidText("0A1B2C3D-0000-4000-8000-00000000000A"), kGuidA);
    EXPECT_EQ(guidText(kGuidA), kGuidA);

    OpenStore s;
    std::string upper = kGuidA;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    ASSERT_TRUE(s.store.upsertFromSync(zone(1, 1), upper, 1));
    EXPECT_EQ(textsOf(s.db(), "SELECT ac_guid FROM qv_link"), std::vector<std::string>{kGuidA});
    auto lookup = s.store.syncLookup(kGuidA);
    ASSERT_TRUE(lookup.has_value() && lookup->has_value());
    ASSERT_TRUE(s.store.upsertFromSync(zone(1, 2, "L2"), kGuidA, 2));
    EXPECT_EQ(intOf(s.db(), "SELECT COUNT(*) FROM qv_link"), 1);
    auto snapshot = s.store.orphanRowSnapshot(upper);
    ASSERT_TRUE(snapshot.has_value() && snapshot->has_value());
    ASSERT_TRUE(s.store.orphanFromSync(upper));
    EXPECT_EQ(intOf(s.db(), "SELECT COUNT(*) FROM qv_link"), 0);
    EXPECT_EQ(stateOf(s.db(), uuidOf(1)), "orphaned");
}

// A feature carried by two elements (a multi-part feature) must not vanish when one of them goes,
// and must come back when a surviving element is seen again unchanged.
TEST(WorkingStoreSync, aFeatureStaysActiveWhileAnyElementCarriesIt) {
    OpenStore s;
    const auto f = zone(1, 1);
    ASSERT_TRUE(s.store.upsertFromSync(f, kGuidA, 1));
    ASSERT_TRUE(s.store.upsertFromSync(f, kGuidB, 1));

    // Element A is deleted: B still carries the feature, so nothing is orphaned or journalled.
    auto snapshot = s.store.orphanRowSnapshot(kGuidA);
    ASSERT_TRUE(snapshot.has_value());
    EXPECT_FALSE(snapshot->has_value());
    ASSERT_TRUE(s.store.orphanFromSync(kGuidA));
    EXPECT_EQ(stateOf(s.db(), f.uuid), "active");
    EXPECT_EQ(s.store.acGuidsForFeature(f.uuid).value(), std::vector<std::string>{kGuidB});

    // Element B moves to another feature: now the first one has no element left.
    ASSERT_TRUE(s.store.upsertFromSync(f, kGuidA, 1));
    auto moved = s.store.upsertFromSync(zone(2, 1), kGuidB, 1);
    ASSERT_TRUE(moved.has_value());
    EXPECT_FALSE(moved->replacedRow.has_value());  // A still carries it: not orphaned
    EXPECT_EQ(stateOf(s.db(), f.uuid), "active");

    // Should the feature be orphaned while an element still links to it (by an older store, or
    // by hand), the element seen again unchanged brings it back.
    ASSERT_TRUE(s.store.markOrphaned(f.uuid));
    auto lookup = s.store.syncLookup(kGuidA);
    ASSERT_TRUE(lookup.has_value() && lookup->has_value());
    const Sync::ElementView element{true, false, f.uuid, f.contentHash};
    const auto decision = Sync::decide(element, *lookup);
    ASSERT_EQ(decision.action, Sync::Action::Update);
    auto again = f;
    again.generation = decision.generation;
    auto out = s.store.upsertFromSync(again, kGuidA, 1);
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(stateOf(s.db(), f.uuid), "active");
    EXPECT_GT(*genOf(s.db(), f.uuid), 1);
    EXPECT_EQ(out->generation, *genOf(s.db(), f.uuid));
}

// An element deleted and brought back (undo) after its link was removed is re-created at
// generation 1 by the sync rule; the row must not fall back below the generation it had.
TEST(WorkingStoreSync, aRecreatedFeatureNeverFallsBackInGeneration) {
    OpenStore s;
    ASSERT_TRUE(s.store.upsertFromSync(zone(1, 5), kGuidA, 5));
    ASSERT_TRUE(s.store.orphanFromSync(kGuidA));
    const auto lookup = s.store.syncLookup(kGuidA);
    ASSERT_TRUE(lookup.has_value());
    const auto f = zone(1, 0);
    const auto decision = Sync::decide({true, false, f.uuid, f.contentHash}, *lookup);
    ASSERT_EQ(decision, (Sync::Decision{Sync::Action::Create, 1}));
    auto recreated = f;
    recreated.generation = decision.generation;
    auto out = s.store.upsertFromSync(recreated, kGuidA, 5);
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(out->generation, 6);
    EXPECT_EQ(genOf(s.db(), f.uuid), 6);
    EXPECT_EQ(linkOf(s.db(), kGuidA)->flush, 6);
    EXPECT_EQ(stateOf(s.db(), f.uuid), "active");
}

}  // namespace
}  // namespace QV::Store
