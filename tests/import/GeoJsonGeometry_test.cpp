// GeoJSON geometries written and read in Stereo 70.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "import/GeoJsonGeometry.hpp"
#include "support/CrossCheck.hpp"
#include "support/TestSupport.hpp"

namespace {

using namespace QV::Core;
using Geom::Geometry;
using Geom::Kind;
using nlohmann::json;

json square(double x0, double y0, double s) {
    return json::array({json::array({x0, y0}), json::array({x0 + s, y0}), json::array({x0 + s, y0 + s}),
                        json::array({x0, y0 + s}), json::array({x0, y0})});
}

TEST(GeoJsonGeometry, writesTheFourKindsAndNothingElse) {
    const Geometry polygon = Geometry::fromRings({{{0, 0}, {2, 0}, {2, 2}, {0, 0}}, {{0.5, 0.5}, {1, 0.5}, {1, 1}, {0.5, 0.5}}});
    EXPECT_EQ(Model::geometryToGeoJson(Geometry::fromPoint({1.5, 2})), json::parse(R"({"type":"Point","coordinates":[1.5,2.0]})"));
    EXPECT_EQ(Model::geometryToGeoJson(Geometry::fromLine({{0, 0}, {1, 1}})),
              json::parse(R"({"type":"LineString","coordinates":[[0.0,0.0],[1.0,1.0]]})"));
    const json written = Model::geometryToGeoJson(polygon);
    EXPECT_EQ(written["type"], "Polygon");
    EXPECT_EQ(written["coordinates"].size(), 2u);
    const json multi = Model::geometryToGeoJson(Geometry::collect(Kind::MultiPolygon, {polygon, polygon}));
    EXPECT_EQ(multi["type"], "MultiPolygon");
    EXPECT_EQ(multi["coordinates"].size(), 2u);
    EXPECT_EQ(Model::geometryToGeoJson(Geometry::collect(Kind::MultiLineString, {Geometry::fromLine({{0, 0}, {1, 1}})})),
              json::object());

    auto back = Import::parseGeoJsonPolygon(written);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, polygon);
}

TEST(GeoJsonGeometry, geometriesWithoutTheirFirstPartOrRingWriteAnEmptyObject) {
    using Geom::Part;
    const struct {
        const char* name;
        Geometry geometry;
    } cases[] = {
        // What an import keeps for a feature without geometry.
        {"empty polygon", Geometry(Kind::Polygon, {}, {})},
        {"empty point", Geometry(Kind::Point, {}, {})},
        {"empty line", Geometry(Kind::LineString, {}, {})},
        {"empty multipolygon", Geometry(Kind::MultiPolygon, {}, {})},
        {"polygon part without rings", Geometry(Kind::Polygon, {Part{}}, {})},
        {"line part without rings", Geometry(Kind::LineString, {Part{}}, {})},
        {"point whose ring holds no point", Geometry(Kind::Point, {Part{Geom::Ring{}}}, {})},
    };
    for (const auto& c : cases) EXPECT_EQ(Model::geometryToGeoJson(c.geometry), json::object()) << c.name;
}

TEST(GeoJsonGeometry, writtenGeometriesReadBackInOgrinfo) {
    const Geometry polygon = Geometry::fromRings(
        {{{500000, 400000}, {500010, 400000}, {500010, 400010}, {500000, 400000}},
         {{500002, 400001}, {500004, 400001}, {500004, 400003}, {500002, 400001}}});
    const Geometry cases[] = {
        Geometry::fromPoint({500001.25, 400002.5}),
        Geometry::fromLine({{500000, 400000}, {500003.5, 400004}}),
        polygon,
        Geometry::collect(Kind::MultiPolygon, {polygon, polygon}),
    };
    json features = json::array();
    for (const auto& g : cases)
        features.push_back({{"type", "Feature"}, {"properties", json::object()}, {"geometry", Model::geometryToGeoJson(g)}});
    QV::Test::TempDir dir;
    const auto file = dir / "written.geojson";
    QV::Test::writeFile(file, json{{"type", "FeatureCollection"}, {"features", features}}.dump());

    QV_NEEDS(QV::Test::missingProgram("ogrinfo"));
    std::string out;
    ASSERT_EQ(QV::Test::runCommand("ogrinfo -q -al -ro '" + file.string() + "'", &out), 0) << out;
    for (const char* wkt : {"POINT (500001.25 400002.5)", "LINESTRING (500000 400000,500003.5 400004.0)",
                            "POLYGON ((500000 400000,500010 400000,500010 400010,500000 400000),"
                            "(500002 400001,500004 400001,500004 400003,500002 400001))",
                            "MULTIPOLYGON (((500000 400000,500010 400000,500010 400010,500000 400000),"
                            "(500002 400001,500004 400001,500004 400003,500002 400001)),"})
        EXPECT_NE(out.find(wkt), std::string::npos) << wkt << "\n" << out;
}

TEST(GeoJsonGeometry, readsLinesAndPolygonsThroughFeaturesAndCollections) {
    const json line{{"type", "LineString"}, {"coordinates", json::array({json::array({0, 0}), json::array({3, 4, 9})})}};
    auto l = Import::parseGeoJsonLines(json{{"type", "FeatureCollection"},
                                            {"features", json::array({json{{"type", "Feature"}, {"geometry", line}},
                                                                      json{{"type", "Feature"}, {"geometry", nullptr}}})}});
    ASSERT_TRUE(l) << l.error().message;
    EXPECT_EQ(*l, Geometry::fromLine({{0, 0}, {3, 4}}));

    auto ml = Import::parseGeoJsonLines(
        json{{"type", "MultiLineString"}, {"coordinates", json::array({line["coordinates"], line["coordinates"]})}});
    ASSERT_TRUE(ml);
    EXPECT_EQ(ml->kind(), Kind::MultiLineString);
    EXPECT_EQ(ml->parts().size(), 2u);

    auto p = Import::parseGeoJsonLines(json{{"type", "MultiPolygon"},
                                            {"coordinates", json::array({json::array({square(0, 0, 1)}),
                                                                         json::array({square(5, 5, 1)})})},
                                            {"crs", {{"type", "name"}, {"properties", {{"name", "urn:ogc:def:crs:EPSG::3844"}}}}}});
    ASSERT_TRUE(p) << p.error().message;
    EXPECT_EQ(p->kind(), Kind::MultiPolygon);
    EXPECT_EQ(p->parts().size(), 2u);

    // A ring of four positions whose last differs from its first is taken as it is.
    auto open = Import::parseGeoJsonPolygon(json{
        {"type", "Polygon"},
        {"coordinates", json::array({json::array({json::array({0, 0}), json::array({1, 0}), json::array({1, 1}),
                                                  json::array({0, 1})})})}});
    ASSERT_TRUE(open);
    EXPECT_EQ(open->parts().front().front().size(), 4u);
}

TEST(GeoJsonGeometry, refusalsNameWhatIsWrong) {
    const json ring3 = json::array({json::array({0, 0}), json::array({1, 0}), json::array({0, 0})});
    struct Case {
        json value;
        std::string message;
    } cases[] = {
        {json::array(), "not a GeoJSON object (missing string 'type')"},
        {json{{"type", 3}}, "not a GeoJSON object (missing string 'type')"},
        {json{{"type", "Polygon"},
              {"coordinates", json::array({square(0, 0, 1)})},
              {"crs", {{"properties", {{"name", "urn:ogc:def:crs:OGC:1.3:CRS84"}}}}}},
         "GeoJSON crs is not EPSG:3844 (this reader does not reproject): urn:ogc:def:crs:OGC:1.3:CRS84"},
        {json{{"type", "FeatureCollection"}, {"features", json::array()}}, "GeoJSON FeatureCollection has no features"},
        {json{{"type", "Feature"}, {"geometry", nullptr}}, "GeoJSON Feature has no geometry"},
        {json{{"type", "Polygon"}}, "GeoJSON geometry has no coordinates"},
        {json{{"type", "LineString"}}, "GeoJSON geometry has no coordinates"},
        {json{{"type", "Point"}, {"coordinates", json::array({1, 2})}}, "GeoJSON geometry must be Polygon or MultiPolygon, not Point"},
        {json{{"type", "MultiPolygon"}, {"coordinates", json::array()}}, "GeoJSON MultiPolygon needs at least one polygon"},
        {json{{"type", "Polygon"}, {"coordinates", json::array()}}, "GeoJSON Polygon needs at least one (outer) ring"},
        {json{{"type", "Polygon"}, {"coordinates", json::array({ring3})}}, "GeoJSON ring needs at least 4 positions (a closed ring)"},
        {json{{"type", "LineString"}, {"coordinates", json::array({json::array({0, "1"}), json::array({1, 1})})}},
         "GeoJSON position must be [x, y] numbers"},
        {json{{"type", "LineString"}, {"coordinates", json::array({json::array({0, 1})})}},
         "GeoJSON LineString needs at least 2 positions"},
        {json{{"type", "MultiLineString"}, {"coordinates", json::array()}}, "GeoJSON MultiLineString needs at least one path"},
        {json{{"type", "Feature"}, {"geometry", {{"type", "Polygon"}, {"coordinates", json::array({square(0, 0, 1)})},
                                                 {"crs", {{"properties", {{"name", "EPSG:4326"}}}}}}}},
         "GeoJSON crs is not EPSG:3844 (this reader does not reproject): EPSG:4326"},
    };
    for (const auto& c : cases) {
        auto r = Import::parseGeoJsonLines(c.value);
        ASSERT_FALSE(r) << c.value.dump();
        EXPECT_EQ(r.error().code, ErrorCode::Parse);
        EXPECT_EQ(r.error().message, c.message) << c.value.dump();
        EXPECT_EQ(r.error().where, "parseGeoJsonPolygon");
    }
}

}  // namespace
