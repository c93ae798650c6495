#include <nlohmann/json.hpp>

#include "addon/import/ImportServiceFixture.hpp"

namespace QV::Addon::Svc::ImportTest {

using nlohmann::json;

namespace {

json payloadOf(const std::vector<std::string>& ids, double x0) {
    json fs = json::array();
    double x = x0;
    for (const auto& id : ids) {
        fs.push_back({{"type", "Feature"},
                      {"properties", {{"layer", "drumuri"}, {"id", id}}},
                      {"geometry", {{"type", "LineString"}, {"coordinates", json::array({json::array({x, 400000.0}), json::array({x + 5, 400003.0})})}}}});
        x += 10;
    }
    return {{"type", "FeatureCollection"}, {"metadata", {{"crs", "EPSG:3844"}}}, {"features", fs}};
}

}  // namespace

TEST_F(ImportServiceTest, broughtFeaturesAcrossBatches) {
    // No project object: nothing registered, complete, no box.
    auto none = service.listBroughtFeatureIds(1);
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->ids.empty());
    EXPECT_TRUE(none->complete);
    EXPECT_FALSE(none->box);
    EXPECT_TRUE(service.listContextBatches().value().empty());
    EXPECT_EQ(service.lastWorkingRadius().value(), 50.0);

    configureProject();
    QV::Test::writeFile(files / "a.geojson", payloadOf({"A1", "A2"}, 500000).dump());
    QV::Test::writeFile(files / "b.geojson", payloadOf({"A1", "B1"}, 501000).dump());
    QV::Test::writeFile(files / "c.geojson", payloadOf({"C1"}, 502000).dump());
    auto a = service.runImport(files / "a.geojson", {}, {}, {}, "", true, {}, false, 10.0);
    auto b = service.runImport(files / "b.geojson", {}, {}, {}, "", true, {}, false, std::nullopt);
    auto c = service.runImport(files / "c.geojson", {}, {}, {}, "", true, {}, false, std::nullopt);
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(b->workingRadius, 10.0);  // the last batch's radius is reused

    // Batch c loses its elements from the plan: mode 1 does not read its file, mode 0 does.
    const auto cElements = materializer.planBatches().value().at(c->sourceId).elements;
    ASSERT_TRUE(acHost.runUndoable("delete", [&] { return elements.remove(cElements); }));
    // Batch b's file goes away: the answer is incomplete, its ids are missing.
    std::filesystem::remove(files / "b.geojson");

    auto brought = service.listBroughtFeatureIds(1);
    ASSERT_TRUE(brought) << describe(brought.error());
    EXPECT_EQ(brought->ids, (std::vector<std::string>{"A1", "A2"}));
    EXPECT_FALSE(brought->complete);
    ASSERT_TRUE(brought->box);
    EXPECT_EQ(*brought->box, (Core::Map::Bbox{500000, 400000, 500015, 400003}));
    const json shapes = json::parse(brought->shapes);
    ASSERT_EQ(shapes["features"].size(), 2u);
    EXPECT_EQ(shapes["features"][0]["properties"], json::parse(R"({"id":"A1","layer":"drumuri"})"));

    auto all = service.listBroughtFeatureIds(0);
    ASSERT_TRUE(all);
    EXPECT_EQ(all->ids, (std::vector<std::string>{"A1", "A2", "C1"}));

    auto listed = service.listContextBatches();
    ASSERT_TRUE(listed);
    ASSERT_EQ(listed->size(), 3u);
    // Imports within one second list by batch id.
    std::map<std::string, ContextBatchInfo> byId;
    for (const auto& info : *listed) byId[info.id] = info;
    // A1 came again with batch b, moved: b redrew it in place of a's element.
    EXPECT_EQ(byId[a->sourceId].inPlan, 1u);
    EXPECT_EQ(b->updatedFeatures, 1u);
    EXPECT_EQ(byId[a->sourceId].fileState, 1);
    EXPECT_EQ(byId[b->sourceId].fileState, 0);
    EXPECT_EQ(byId[c->sourceId].inPlan, 0u);
}

}  // namespace QV::Addon::Svc::ImportTest
