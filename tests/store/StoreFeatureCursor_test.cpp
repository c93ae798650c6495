#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "store/Calc.hpp"
#include "store/FeatureRepo.hpp"
#include "store/StoreFeatureCursor.hpp"
#include "store/StoreTestUtil.hpp"

namespace QV::Store {
namespace {

using namespace TestUtil;
using Core::Geom::Geometry;

std::vector<Core::Model::Feature> drain(Core::Model::IFeatureCursor& cursor) {
    std::vector<Core::Model::Feature> out;
    while (auto f = cursor.next()) out.push_back(std::move(*f));
    return out;
}

LayerFeatureRow rowOf(std::string uuid, std::vector<std::uint8_t> blob, const char* attrs = "{}") {
    LayerFeatureRow row;
    row.featureUuid = std::move(uuid);
    row.hasGeometry = !blob.empty();
    row.geometry = std::move(blob);
    row.attributes = std::make_shared<const nlohmann::json>(nlohmann::json::parse(attrs));
    return row;
}

TEST(StoreFeatureCursor, decodesRowsAndNeverFails) {
    const Geometry square = TestUtil::square(0, 0, 10);
    const auto good = FeatureRepo::gpkgBlob(square);
    const std::vector<std::uint8_t> badMagic = {'X', 'P', 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0};
    const std::vector<std::uint8_t> headerOnly(good.begin(), good.begin() + 40);  // envelope, no WKB
    const std::vector<std::uint8_t> badWkb = [&] {
        auto b = good;
        b.push_back(0);  // a trailing byte after the geometry
        return b;
    }();
    const std::string id = "0a1b2c3d-0000-4000-8000-00000000000a";
    const Core::Uuid uuid = Core::Uuid::parse(id).value();
    std::string upper = id;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));

    struct Case {
        const char* name;
        LayerFeatureRow row;
        Core::Uuid uuid;
        bool geometry;
    } cases[] = {
        {"good", rowOf(id, good), uuid, true},
        {"upper-case UUID", rowOf(upper, good), Core::Uuid(), true},
        {"no geometry", rowOf(id, {}), uuid, false},
        {"bad magic", rowOf(id, badMagic), uuid, false},
        {"header only", rowOf(id, headerOnly), uuid, false},
        {"bad WKB", rowOf(id, badWkb), uuid, false},
    };
    for (auto& c : cases) {
        std::vector<LayerFeatureRow> rows;
        rows.push_back(std::move(c.row));
        StoreFeatureCursor cursor(std::move(rows), "ZFPropusa");
        auto f = cursor.next();
        ASSERT_TRUE(f.has_value()) << c.name;
        EXPECT_EQ(f->uuid, c.uuid) << c.name;
        EXPECT_EQ(f->layer, "ZFPropusa") << c.name;
        EXPECT_EQ(f->geometry, c.geometry ? square : Geometry(Core::Geom::Kind::Polygon, {})) << c.name;
        EXPECT_EQ(f->generation, 0u) << c.name;
        EXPECT_EQ(f->contentHash, (std::array<std::uint8_t, 32>{})) << c.name;
        EXPECT_FALSE(cursor.next().has_value()) << c.name;
        EXPECT_FALSE(cursor.next().has_value()) << c.name;  // stays exhausted
    }
}

TEST(StoreFeatureCursor, attributesOfTheKindsAnAttributeMapHolds) {
    std::vector<LayerFeatureRow> rows;
    rows.push_back(rowOf(uuidOf(1).toString(), {}, R"({"t":"x","i":-3,"r":2.5,"b":true,)"
                                                   R"("n":null,"a":[1],"o":{"p":1}})"));
    StoreFeatureCursor cursor(std::move(rows), "L");
    auto f = cursor.next();
    ASSERT_TRUE(f.has_value());
    Core::Model::AttributeMap expected;
    expected.set("t", std::string("x"));
    expected.set("i", std::int64_t{-3});
    expected.set("r", 2.5);
    expected.set("b", true);
    EXPECT_EQ(f->attributes, expected);
}

class MultiLayerFeatureCursorTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(s.store.upsertFeature(zone(1, 7, "A1", "A")));
        ASSERT_TRUE(s.store.upsertFeature(zone(2, 1, "B1", "B")));
        ASSERT_TRUE(s.store.upsertFeature(zone(3, 2, "A2", "A")));
        ASSERT_TRUE(s.store.writeCalc(uuidOf(3).toString(), R"({"Arie_ZF":100.0})"));
    }
    OpenStore s;
};

TEST_F(MultiLayerFeatureCursorTest, givesLayersInTheOrderOfTheNames) {
    struct Case {
        std::vector<std::string> names;
        std::vector<std::uint8_t> features;
    } cases[] = {
        {{}, {}},
        {{"B", "A"}, {2, 1, 3}},
        {{"A", "B"}, {1, 3, 2}},
        {{"A", "A"}, {1, 3, 1, 3}},  // a name given twice yields its features twice
        {{"a", "Nimic", "B"}, {2}},  // names match exactly; a layer without features adds nothing
    };
    for (const auto& c : cases) {
        auto cursor = MultiLayerFeatureCursor::open(openSnapshot(s.store), c.names);  // the snapshot ends at once
        ASSERT_TRUE(cursor.has_value());
        std::vector<std::uint8_t> got;
        for (const auto& f : drain(*cursor)) {
            got.push_back(f.uuid.bytes()[15]);
            EXPECT_EQ(f.generation, 0u);  // never read from the store
            EXPECT_EQ(f.contentHash, (std::array<std::uint8_t, 32>{}));
        }
        EXPECT_EQ(got, c.features);
        EXPECT_FALSE(cursor->next().has_value());
    }
}

// A page is the same slice of the sequence that the whole cursor gives, whatever layers it spans,
// and the total counts every feature of the layers.
TEST_F(MultiLayerFeatureCursorTest, aPageIsASliceOfTheWholeSequence) {
    ASSERT_TRUE(s.store.upsertFeature(zone(4, 3, "B2", "B")));
    ASSERT_TRUE(s.store.upsertFeature(zone(5, 4, "C1", "C")));
    const std::vector<std::string> names = {"B", "Nimic", "A", "C", "A"};
    auto whole = MultiLayerFeatureCursor::open(openSnapshot(s.store), names);
    ASSERT_TRUE(whole.has_value());
    std::vector<Core::Model::Feature> all = drain(*whole);
    ASSERT_EQ(all.size(), 7u);  // B: 2 4, A: 1 3, C: 5, A: 1 3
    EXPECT_EQ(whole->total(), 7u);
    struct Case {
        std::uint64_t offset, limit;
    } cases[] = {
        {0, 0}, {0, 1}, {0, 2}, {0, 3},  // the first layer, its edge, across it
        {1, 1}, {1, 2}, {2, 2}, {3, 3},  // starting inside a layer or on a layer's first feature
        {4, 1}, {4, 0}, {5, 2}, {6, 1},  // a one-feature layer, the last feature
        {6, 9}, {7, 0}, {7, 1}, {100, 3}, {2, 1000}, {0, 7},
        {0, std::numeric_limits<std::uint64_t>::max()}, {std::numeric_limits<std::uint64_t>::max(), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.offset) + "+" + std::to_string(c.limit));
        auto page = MultiLayerFeatureCursor::open(openSnapshot(s.store), names, c.offset, c.limit);
        ASSERT_TRUE(page.has_value());
        EXPECT_EQ(page->total(), 7u);
        const std::size_t from = std::min<std::uint64_t>(c.offset, all.size());
        const std::size_t to = c.limit == 0 ? all.size() : from + std::min<std::uint64_t>(c.limit, all.size() - from);
        const std::vector<Core::Model::Feature> expected(all.begin() + static_cast<std::ptrdiff_t>(from),
                                                         all.begin() + static_cast<std::ptrdiff_t>(to));
        const std::vector<Core::Model::Feature> got = drain(*page);
        ASSERT_EQ(got.size(), expected.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].uuid, expected[i].uuid) << i;
            EXPECT_EQ(got[i].layer, expected[i].layer) << i;
            EXPECT_EQ(got[i].geometry, expected[i].geometry) << i;
            EXPECT_EQ(got[i].attributes, expected[i].attributes) << i;
        }
    }
    // An empty page of a snapshot that is not open still fails: the count is read.
    auto closed = MultiLayerFeatureCursor::open(ReadSnapshot(), {"A"}, 5, 1);
    ASSERT_FALSE(closed.has_value());
    EXPECT_EQ(closed.error().code, Core::ErrorCode::State);
}

TEST_F(MultiLayerFeatureCursorTest, featuresCarryGeometryAndCalculatedValues) {
    auto cursor = MultiLayerFeatureCursor::open(openSnapshot(s.store), {"A"});
    ASSERT_TRUE(cursor.has_value());
    auto all = drain(*cursor);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[1].layer, "A");
    EXPECT_EQ(all[1].geometry, zone(3, 2).geometry);
    EXPECT_EQ(all[1].attributes.size(), 2u);
    EXPECT_EQ(std::get<std::string>(*all[1].attributes.find("Cod_ZF")), "A2");
    EXPECT_EQ(std::get<double>(*all[1].attributes.find("Arie_ZF")), 100.0);
}

TEST_F(MultiLayerFeatureCursorTest, failsOnASnapshotThatIsNotOpen) {
    auto cursor = MultiLayerFeatureCursor::open(ReadSnapshot(), {"A"});
    ASSERT_FALSE(cursor.has_value());
    EXPECT_EQ(cursor.error().message, "snapshot not open");
    EXPECT_EQ(cursor.error().code, Core::ErrorCode::State);
    // With no names nothing is read, so nothing can fail.
    EXPECT_TRUE(MultiLayerFeatureCursor::open(ReadSnapshot(), {}).has_value());
}

TEST(StoreFeatureCursor, planTotalsOverTheStore) {
    OpenStore s;
    ASSERT_TRUE(s.store.upsertFeature(zone(1, 1, "", "PlanSpatial", 100)));
    ASSERT_TRUE(s.store.upsertFeature(zone(2, 1, "", "LimitaIntravilanPropusa", 50)));
    ASSERT_TRUE(s.store.upsertFeature(zone(3, 1, "", "LimitaIntravilanPropusa", 50)));
    auto cursor = MultiLayerFeatureCursor::open(openSnapshot(s.store), {"PlanSpatial", "LimitaIntravilanPropusa"});
    ASSERT_TRUE(cursor.has_value());
    const auto totals = Calc::containerAreas(*cursor);
    EXPECT_EQ(totals.planHectares, 1.0);
    EXPECT_EQ(totals.intravilanHectares, 0.5);
}

}  // namespace
}  // namespace QV::Store
