#include "import/GeoJsonContextSource.hpp"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include "import/ImportFixtures.hpp"
#include "support/CrossCheck.hpp"
#include "support/TestSupport.hpp"

using namespace QV::Core;
using namespace QV::Core::Import;
using nlohmann::json;
using Model::AttributeValue;

namespace {

json polygon(double x) {
    return {{"type", "Polygon"},
            {"coordinates", json::array({json::array({json::array({x, 0}), json::array({x + 1, 0}), json::array({x + 1, 1}),
                                                      json::array({x, 0})})})}};
}

json featureOf(json properties, json geometry) {
    return {{"type", "Feature"}, {"properties", std::move(properties)}, {"geometry", std::move(geometry)}};
}

json payload(json features, json metadata = {{"crs", "EPSG:3844"}}) {
    return {{"type", "FeatureCollection"}, {"metadata", std::move(metadata)}, {"features", std::move(features)}};
}

std::filesystem::path write(const QV::Test::TempDir& dir, const std::string& name, const std::string& text) {
    QV::Test::writeFile(dir / name, text);
    return dir / name;
}

}  // namespace

TEST(GeoJsonContextSource, payloadWrittenByGdalReadsWithHashlibUuids) {
    QV_NEEDS(QV::Test::missingPython("osgeo.gdal"));
    QV::Test::TempDir dir;
    ASSERT_EQ(QV::Test::runFixtureScript("make-context.py", "'" + dir.path().string() + "'"), 0);
    GeoJsonContextSource source(dir / "context-payload.geojson");
    auto layers = source.scan();
    ASSERT_TRUE(layers) << describe(layers.error());
    ASSERT_EQ(layers->size(), 2u);
    EXPECT_EQ((*layers)[0], (SourceLayerInfo{"cladiri", "Polygon", "EPSG:3844", 2, {{"etaje", "Integer64"}, {"id", "String"}, {"nume", "String"}}}));
    EXPECT_EQ((*layers)[1], (SourceLayerInfo{"drumuri", "Line String", "EPSG:3844", 1,
                                             {{"id", "String"}, {"latime", "Real"}, {"nume", "String"}}}));

    const json expected = json::parse(QV::Test::readText(dir / "context-payload.expected.json"));
    auto cladiri = source.readLayer({"cladiri", "Context_cladiri", 1.0, {{"nume", "nume", 1}, {"etaje", "etaje", 1}, {"id", "id", 1}}});
    ASSERT_TRUE(cladiri) << describe(cladiri.error());
    ASSERT_EQ(cladiri->size(), 2u);
    for (const auto& f : *cladiri) {
        const std::string id = std::get<std::string>(*f.attributes.find("id"));
        EXPECT_EQ(f.uuid.toString(), expected[id].get<std::string>()) << id;
        EXPECT_EQ(f.layer, "Context_cladiri");
    }
    EXPECT_EQ(*(*cladiri)[0].attributes.find("nume"), AttributeValue(std::string("Școala nr. 1")));
    EXPECT_EQ(*(*cladiri)[0].attributes.find("etaje"), AttributeValue(std::int64_t{3}));
    EXPECT_EQ((*cladiri)[1].attributes.find("nume"), nullptr);
    EXPECT_EQ((*cladiri)[1].geometry.kind(), Geom::Kind::MultiPolygon);
    auto drumuri = source.readLayer({"drumuri", "Context_drumuri", 1.0, {{"latime", "latime", 1}}});
    ASSERT_TRUE(drumuri);
    EXPECT_EQ((*drumuri)[0].geometry.kind(), Geom::Kind::LineString);
    EXPECT_EQ(*(*drumuri)[0].attributes.find("latime"), AttributeValue(7.5));
    EXPECT_TRUE(source.diagnostics().empty());
}

TEST(GeoJsonContextSource, groupsColumnsNoticesAndIdentities) {
    QV::Test::TempDir dir;
    const json features = json::array({
        featureOf({{"layer", "L2"}, {"id", "a"}, {"n", nullptr}, {"b", true}}, nullptr),
        featureOf({{"layer", "L1"}, {"id", 7}}, {{"type", "Point"}, {"coordinates", json::array({1, 2})}}),
        featureOf({{"layer", "L2"}, {"id", "c"}, {"n", 2.5}, {"b", false}}, polygon(0)),
        json{{"type", "Feature"}, {"geometry", polygon(0)}},
        featureOf({{"layer", 5}}, polygon(0)),
        featureOf({{"layer", "L2"}, {"id", "d"}}, {{"type", "MultiPolygon"}, {"coordinates", json::array({polygon(3)["coordinates"]})}}),
    });
    const auto path = write(dir, "p.geojson", payload(features, {{"crs", "EPSG:3844"}, {"truncated", true}}).dump());
    GeoJsonContextSource source(path);
    auto layers = source.scan();
    ASSERT_TRUE(layers) << describe(layers.error());
    ASSERT_EQ(layers->size(), 2u);
    // The first geometry-bearing feature names the type; null values fix no column type.
    EXPECT_EQ((*layers)[0], (SourceLayerInfo{"L2", "Polygon", "EPSG:3844", 3, {{"b", "Integer"}, {"id", "String"}, {"n", "Real"}}}));
    EXPECT_EQ((*layers)[1], (SourceLayerInfo{"L1", "Polygon", "EPSG:3844", 1, {{"id", "Integer64"}}}));
    EXPECT_EQ(source.diagnostics(),
              (std::vector<SourceNotice>{
                  {"context-truncated", 1, "server hit its 40k-feature cap — fetch a smaller bbox for complete context"},
                  {"context-feature-skipped", 2, "feature without properties"}}));

    const LayerMapping l2{"L2", "ctx", 1.0, {{"b", "b", 1}, {"n", "n", 1}}};
    auto first = source.readLayer(l2);
    ASSERT_TRUE(first) << describe(first.error());
    ASSERT_EQ(first->size(), 2u);  // the feature without geometry is a notice
    EXPECT_EQ(*(*first)[0].attributes.find("b"), AttributeValue(false));
    EXPECT_EQ((*first)[0].uuid, contextUuid("c"));
    EXPECT_EQ((*first)[1].geometry.kind(), Geom::Kind::MultiPolygon);
    auto second = source.readLayer(l2);
    ASSERT_TRUE(second);
    EXPECT_EQ((*second)[0].uuid, (*first)[0].uuid);

    auto points = source.readLayer({"L1", "ctx", 1.0, {}});
    ASSERT_TRUE(points);
    EXPECT_TRUE(points->empty());
    const auto notices = source.diagnostics();
    ASSERT_EQ(notices.size(), 3u);
    EXPECT_EQ(notices[2], (SourceNotice{"context-bad-geometry", 3, "L2: feature without geometry"}));

    // Without a text id a feature gets a new identity on every read.
    QV::Test::TempDir other;
    GeoJsonContextSource numeric(write(other, "n.json", payload(json::array({featureOf({{"layer", "X"}, {"id", 3}}, polygon(0))})).dump()));
    auto a = numeric.readLayer({"X", "X", 1, {}});
    auto b = numeric.readLayer({"X", "X", 1, {}});
    ASSERT_TRUE(a && b);
    EXPECT_NE((*a)[0].uuid, (*b)[0].uuid);
    EXPECT_EQ((*a)[0].uuid.toString()[14], '4');
    EXPECT_EQ(contextUuid("x").toString()[14], '5');
}

TEST(GeoJsonContextSource, refusals) {
    QV::Test::TempDir dir;
    const std::string wgs84 = "metadata.crs is '' — expected EPSG:3844 (a Pelmar /context payload; plain GeoJSON is WGS84 "
                              "and cannot be imported as Stereo70)";
    std::filesystem::create_directory(dir / "folder.geojson");
    const struct {
        std::string name, text, message;
    } cases[] = {
        {"plain.geojson", json{{"type", "FeatureCollection"}, {"features", json::array()}}.dump(), wgs84},
        {"other.geojson", payload(json::array(), {{"crs", "EPSG:4326"}}).dump(),
         "metadata.crs is 'EPSG:4326' — expected EPSG:3844 (a Pelmar /context payload; plain GeoJSON is WGS84 and cannot be imported as Stereo70)"},
        {"feature.geojson", featureOf({{"layer", "x"}}, polygon(0)).dump(), "not a GeoJSON FeatureCollection"},
        {"array.json", "[1, 2]", "not a JSON object: "},
        {"truncated.json", payload(json::array()).dump().substr(0, 30), "not a JSON object: "},
        {"comment.json", "// c\n" + payload(json::array()).dump(), "not a JSON object: "},
        {"wrongtype.json", json{{"type", 5}, {"features", json::array()}}.dump().c_str(), "malformed context payload: "},
        {"crsnumber.json", payload(json::array(), {{"crs", 3844}}).dump(), "malformed context payload: "},
        {"missing.json", "", "cannot open "},
        {"folder.geojson", "", "cannot open "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = dir / c.name;
        if (c.name != "missing.json" && c.name != "folder.geojson") QV::Test::writeFile(path, c.text);
        GeoJsonContextSource source(path);
        auto r = source.scan();
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().code, ErrorCode::Parse);
        EXPECT_EQ(r.error().where, "GeoJsonContextSource");
        EXPECT_EQ(r.error().message.rfind(c.message, 0), 0u) << r.error().message;
        EXPECT_TRUE(source.diagnostics().empty());
    }
    GeoJsonContextSource ok(write(dir, "ok.json", payload(json::array({featureOf({{"layer", "A"}}, polygon(0))})).dump()));
    auto missing = ok.readLayer({"B", "B", 1, {}});
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), Error(ErrorCode::Parse, "source layer not in collection: B", "GeoJsonContextSource"));
}

// The system each layer reports: a payload's "metadata.crs", else the GeoJSON "crs" member's name
// (its URNs read as EPSG codes); with a system chosen a file naming none reports none, so that the
// import assigns the chosen one. With none chosen only a Stereo 70 payload is read.
TEST(GeoJsonContextSource, layersReportTheFilesOwnSystemOrNoneForTheChosenOne) {
    QV::Test::TempDir dir;
    auto named = [](const char* name) { return json{{"type", "name"}, {"properties", {{"name", name}}}}; };
    const struct {
        const char* name;
        json metadata;  // null: none
        json crs;       // null: no "crs" member
        const char* chosen;
        const char* authority;  // null: refused
    } cases[] = {
        {"payload", {{"crs", "EPSG:3844"}}, nullptr, "", "EPSG:3844"},
        {"payload, another chosen", {{"crs", "EPSG:3844"}}, nullptr, "EPSG:4326", "EPSG:3844"},
        {"payload in WGS 84", {{"crs", "EPSG:4326"}}, nullptr, "", nullptr},
        {"payload in WGS 84, a system chosen", {{"crs", "EPSG:4326"}}, nullptr, "EPSG:3844", "EPSG:4326"},
        {"plain", nullptr, nullptr, "", nullptr},
        {"plain, chosen", nullptr, nullptr, "EPSG:4326", ""},
        {"plain, chosen loosely", nullptr, nullptr, " epsg 31700 ", ""},
        {"plain, no code chosen", nullptr, nullptr, "Stereo 70", nullptr},
        {"empty metadata, chosen", json::object(), nullptr, "EPSG:3844", ""},
        {"urn", nullptr, named("urn:ogc:def:crs:EPSG::3844"), "EPSG:4326", "EPSG:3844"},
        {"urn with a version", nullptr, named("urn:ogc:def:crs:EPSG:6.3:31700"), "EPSG:3844", "EPSG:31700"},
        {"CRS84", nullptr, named("urn:ogc:def:crs:OGC:1.3:CRS84"), "EPSG:3844", "EPSG:4326"},
        {"a name that is no code", nullptr, named("Stereo 70"), "EPSG:3844", "Stereo 70"},
        {"urn, none chosen", nullptr, named("urn:ogc:def:crs:EPSG::3844"), "", nullptr},
        {"metadata before the member", {{"crs", "EPSG:31700"}}, named("urn:ogc:def:crs:EPSG::3844"), "EPSG:3844", "EPSG:31700"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        json doc = {{"type", "FeatureCollection"}, {"features", json::array({featureOf({{"layer", "A"}}, polygon(0))})}};
        if (!c.metadata.is_null()) doc["metadata"] = c.metadata;
        if (!c.crs.is_null()) doc["crs"] = c.crs;
        GeoJsonContextSource source(write(dir, "f.geojson", doc.dump()), c.chosen);
        auto layers = source.scan();
        if (!c.authority) {
            ASSERT_FALSE(layers);
            EXPECT_EQ(layers.error().message.rfind("metadata.crs is ", 0), 0u) << layers.error().message;
            continue;
        }
        ASSERT_TRUE(layers) << layers.error().message;
        ASSERT_EQ(layers->size(), 1u);
        EXPECT_EQ(layers->front().sourceAuthority, c.authority);
    }
}
