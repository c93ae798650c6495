#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store/ContextSourceRepo.hpp"
#include "store/StoreTestUtil.hpp"

namespace QV::Store {
namespace {

using namespace TestUtil;

ContextSource source(std::uint8_t n, std::string ts) {
    ContextSource s;
    s.sourceId = uuidOf(n);
    s.sourcePath = "/date/parcele.gpkg";
    s.sourceLayer = "parcele";
    s.importedTs = std::move(ts);
    s.sourceCrs = "EPSG:3844";
    s.featureCount = 12;
    s.mode = "reference";
    return s;
}

TEST(ContextSourceRepo, listsByImportTimeThenIdAndRoundTripsEveryField) {
    OpenStore s;
    EXPECT_TRUE(ContextSourceRepo::list(s.db()).value().empty());

    ContextSource full = source(3, "2025-01-01T00:00:00.000Z");
    full.reprojected = true;
    full.mode = "materialized";
    full.checksum = "abc";
    full.razaM = 50.5;
    ASSERT_TRUE(ContextSourceRepo::insert(s.db(), source(2, "2025-02-01T00:00:00.000Z")));
    ASSERT_TRUE(ContextSourceRepo::insert(s.db(), full));
    ASSERT_TRUE(ContextSourceRepo::insert(s.db(), source(1, "2025-02-01T00:00:00.000Z")));

    auto all = ContextSourceRepo::list(s.db());
    ASSERT_TRUE(all.has_value());
    ASSERT_EQ(all->size(), 3u);
    EXPECT_EQ((*all)[0], full);
    EXPECT_EQ((*all)[1].sourceId, uuidOf(1));  // same time: by id text
    EXPECT_EQ((*all)[2], source(2, "2025-02-01T00:00:00.000Z"));
    EXPECT_EQ((*all)[2].checksum, "");
    EXPECT_FALSE((*all)[2].razaM.has_value());
    EXPECT_EQ(intOf(s.db(), "SELECT (checksum IS NULL) + (raza_m IS NULL) FROM qv_context_sources WHERE source_id = ?1",
                    uuidOf(2).toString()),
              2);

    auto twice = ContextSourceRepo::insert(s.db(), source(2, "x"));
    ASSERT_FALSE(twice.has_value());
    EXPECT_EQ(twice.error().code, Core::ErrorCode::Sqlite);
}

TEST(ContextSourceRepo, aStoredIdThatDoesNotParseFailsTheListing) {
    OpenStore s;
    ASSERT_TRUE(ContextSourceRepo::insert(s.db(), source(1, "a")));
    ASSERT_TRUE(ContextSourceRepo::insert(s.db(), source(2, "b")));
    ASSERT_TRUE(s.db().exec("UPDATE qv_context_sources SET source_id = 'nu' WHERE imported_ts = 'b'"));
    auto all = ContextSourceRepo::list(s.db());
    ASSERT_FALSE(all.has_value());
    EXPECT_EQ(all.error().code, Core::ErrorCode::Parse);
}

TEST(ContextSourceRepo, elementsAreKeptOncePerBatchInLowercase) {
    OpenStore s;
    const std::string upper = "0A1B2C3D-0000-4000-8000-00000000000A";
    const std::string lower = "0a1b2c3d-0000-4000-8000-00000000000a";
    const std::string other = "0a1b2c3d-0000-4000-8000-000000000001";
    ASSERT_TRUE(ContextSourceRepo::addElements(s.db(), uuidOf(1), {}));
    ASSERT_TRUE(ContextSourceRepo::addElements(s.db(), uuidOf(1), {upper, other, lower}));
    ASSERT_TRUE(ContextSourceRepo::addElements(s.db(), uuidOf(2), {lower}));
    EXPECT_EQ(ContextSourceRepo::elementsOf(s.db(), uuidOf(1)).value(), (std::vector<std::string>{other, lower}));

    ASSERT_TRUE(ContextSourceRepo::removeElements(s.db(), uuidOf(1), {"0a1b2c3d-0000-4000-8000-0000000000ff"}));
    ASSERT_TRUE(ContextSourceRepo::removeElements(s.db(), uuidOf(1), {}));
    ASSERT_TRUE(ContextSourceRepo::removeElements(s.db(), uuidOf(1), {upper}));
    EXPECT_EQ(ContextSourceRepo::elementsOf(s.db(), uuidOf(1)).value(), (std::vector<std::string>{other}));
    EXPECT_EQ(ContextSourceRepo::elementsOf(s.db(), uuidOf(2)).value(), (std::vector<std::string>{lower}));
}

TEST(ContextSourceRepo, removingABatchDeletesItsFeaturesElementsAndRow) {
    OpenStore s;
    ASSERT_TRUE(ContextSourceRepo::insert(s.db(), source(1, "a")));
    ASSERT_TRUE(ContextSourceRepo::insert(s.db(), source(2, "b")));
    ASSERT_TRUE(s.store.upsertContextFeature(zone(10, 1), uuidOf(1)));
    ASSERT_TRUE(s.store.upsertContextFeature(zone(11, 1), uuidOf(1)));
    ASSERT_TRUE(s.store.upsertContextFeature(zone(12, 1), uuidOf(2)));
    ASSERT_TRUE(s.store.upsertFeature(zone(13, 1)));
    ASSERT_TRUE(ContextSourceRepo::addElements(s.db(), uuidOf(1), {"0a1b2c3d-0000-4000-8000-000000000001"}));
    ASSERT_TRUE(ContextSourceRepo::addElements(s.db(), uuidOf(2), {"0a1b2c3d-0000-4000-8000-000000000002"}));

    ASSERT_TRUE(ContextSourceRepo::remove(s.db(), uuidOf(1)));
    EXPECT_EQ(textsOf(s.db(), "SELECT substr(feature_uuid, 35) FROM qv_features ORDER BY pk"),
              (std::vector<std::string>{"0c", "0d"}));
    EXPECT_TRUE(ContextSourceRepo::elementsOf(s.db(), uuidOf(1)).value().empty());
    EXPECT_EQ(ContextSourceRepo::elementsOf(s.db(), uuidOf(2)).value().size(), 1u);
    auto left = ContextSourceRepo::list(s.db()).value();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].sourceId, uuidOf(2));

    EXPECT_TRUE(ContextSourceRepo::remove(s.db(), uuidOf(1)));  // an unknown id succeeds
}

TEST(ContextSourceRepo, aLinkedContextFeatureStopsTheRemovalAtItsFirstStep) {
    OpenStore s;
    ASSERT_TRUE(ContextSourceRepo::insert(s.db(), source(1, "a")));
    ASSERT_TRUE(s.store.upsertContextFeature(zone(10, 1), uuidOf(1)));
    ASSERT_TRUE(ContextSourceRepo::addElements(s.db(), uuidOf(1), {"0a1b2c3d-0000-4000-8000-000000000001"}));
    ASSERT_TRUE(s.db().exec("INSERT INTO qv_link(ac_guid, feature_uuid, ud_generation, last_flush_gen)"
                            " VALUES('0a1b2c3d-0000-4000-8000-000000000001', '" +
                            uuidOf(10).toString() + "', 1, 1)"));
    auto r = ContextSourceRepo::remove(s.db(), uuidOf(1));
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().code, Core::ErrorCode::Sqlite);
    EXPECT_EQ(ContextSourceRepo::list(s.db()).value().size(), 1u);
    EXPECT_EQ(ContextSourceRepo::elementsOf(s.db(), uuidOf(1)).value().size(), 1u);
}

}  // namespace
}  // namespace QV::Store
