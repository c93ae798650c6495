#include "import/GeoJsonContextSource.hpp"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include "core/Limba.hpp"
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
        json("not a feature"),
        featureOf({{"layer", ""}}, nullptr),
        featureOf({{"layer", "L2"}, {"id", "d"}}, {{"type", "MultiPolygon"}, {"coordinates", json::array({polygon(3)["coordinates"]})}}),
    });
    const auto path = write(dir, "p.geojson", payload(features, {{"crs", "EPSG:3844"}, {"truncated", true}}).dump());
    GeoJsonContextSource source(path);
    auto layers = source.scan();
    ASSERT_TRUE(layers) << describe(layers.error());
    ASSERT_EQ(layers->size(), 3u);
    // The first geometry-bearing feature names the type; null values fix no column type; an
    // empty tag is no tag: the feature joins the layer named after the file.
    EXPECT_EQ((*layers)[0], (SourceLayerInfo{"L2", "Polygon", "EPSG:3844", 3, {{"b", "Integer"}, {"id", "String"}, {"n", "Real"}}}));
    EXPECT_EQ((*layers)[1], (SourceLayerInfo{"L1", "Point", "EPSG:3844", 1, {{"id", "Integer64"}}}));
    EXPECT_EQ((*layers)[2], (SourceLayerInfo{"p", "Polygon", "EPSG:3844", 1, {}}));
    EXPECT_EQ(source.diagnostics(),
              (std::vector<SourceNotice>{
                  {"context-truncated", 1, "server hit its 40k-feature cap — fetch a smaller bbox for complete context"},
                  {"context-feature-skipped", 1, "feature without properties"}}));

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
    auto untagged = source.readLayer({"p", "ctx", 1.0, {}});
    ASSERT_TRUE(untagged);
    EXPECT_TRUE(untagged->empty());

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

// Files that are no GeoJSON collection are refused with a message in the interface language that
// says what to do; a file naming no system whose positions cannot be longitude and latitude too.
TEST(GeoJsonContextSource, refusals) {
    QV::Test::TempDir dir;
    std::filesystem::create_directory(dir / "folder.geojson");
    const std::string notJson = "Fișierul nu e GeoJSON (nu se citește ca obiect JSON): ";
    const std::string damaged = "Fișierul GeoJSON e stricat (";
    const std::string notLonLat = "Fișierul nu spune în ce sistem de coordonate e, iar coordonatele lui nu sunt longitudine și latitudine";
    const struct {
        std::string name, text, message;
    } cases[] = {
        {"feature.geojson", featureOf({{"layer", "x"}}, polygon(0)).dump(),
         "Fișierul nu e o colecție de obiecte GeoJSON (FeatureCollection). Salvează stratul ca GeoJSON"},
        {"array.json", "[1, 2]", notJson},
        {"truncated.json", payload(json::array()).dump().substr(0, 30), notJson},
        {"comment.json", "// c\n" + payload(json::array()).dump(), notJson},
        {"wrongtype.json", json{{"type", 5}, {"features", json::array()}}.dump().c_str(), damaged},
        {"crsnumber.json", payload(json::array(), {{"crs", 3844}}).dump(), damaged},
        {"metadatatext.json", payload(json::array(), "x").dump(), damaged},
        {"stereo70.geojson", json{{"type", "FeatureCollection"}, {"features", json::array({featureOf({}, polygon(500000))})}}.dump(),
         notLonLat},
        {"latitude.geojson",
         json{{"type", "FeatureCollection"},
              {"features", json::array({featureOf({}, {{"type", "Point"}, {"coordinates", json::array({26.1, 95.0})}})})}}
             .dump(),
         notLonLat},
        {"missing.json", "", "Fișierul nu se poate deschide: "},
        {"folder.geojson", "", "Fișierul nu se poate deschide: "},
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
    // In English when the interface is.
    QV::Limba::Seteaza(QV::Limba::kEngleza);
    GeoJsonContextSource english(dir / "missing.json");
    auto r = english.scan();
    QV::Limba::Seteaza(QV::Limba::kRomana);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message.rfind("The file cannot be opened: ", 0), 0u) << r.error().message;

    GeoJsonContextSource ok(write(dir, "ok.json", payload(json::array({featureOf({{"layer", "A"}}, polygon(0))})).dump()));
    auto missing = ok.readLayer({"B", "B", 1, {}});
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), Error(ErrorCode::Parse, "Stratul «B» nu e în fișier. Citește fișierul din nou și alege dintre straturile lui.",
                                     "GeoJsonContextSource"));
}

// A file as GIS programs write it (RFC 7946): no "crs", no "layer" property, properties that may
// be null. Its features form one layer named after the file; features that carry "layer" values
// form one layer per value beside it, a value that is no text named as JSON writes it.
TEST(GeoJsonContextSource, untaggedFeaturesFormOneLayerNamedAfterTheFile) {
    QV::Test::TempDir dir;
    const json plain = {{"type", "FeatureCollection"},
                        {"features", json::array({featureOf({{"Cod_ZF", "ZF03"}}, polygon(26)),
                                                  json{{"type", "Feature"}, {"properties", nullptr}, {"geometry", polygon(27)}},
                                                  json{{"type", "Feature"}, {"geometry", polygon(28)}}})}};
    GeoJsonContextSource source(write(dir, "zone noi.geojson", plain.dump()));
    auto layers = source.scan();
    ASSERT_TRUE(layers) << layers.error().message;
    ASSERT_EQ(layers->size(), 1u);
    EXPECT_EQ(layers->front(), (SourceLayerInfo{"zone noi", "Polygon", "EPSG:4326", 3, {{"Cod_ZF", "String"}}}));
    auto read = source.readLayer({"zone noi", "ZFPropusa", 1.0, {{"Cod_ZF", "Cod_ZF", 1.0}}});
    ASSERT_TRUE(read) << read.error().message;
    ASSERT_EQ(read->size(), 3u);
    EXPECT_EQ((*read)[0].layer, "ZFPropusa");
    EXPECT_EQ(*(*read)[0].attributes.find("Cod_ZF"), AttributeValue(std::string("ZF03")));
    EXPECT_EQ((*read)[1].attributes.find("Cod_ZF"), nullptr);
    EXPECT_TRUE(source.diagnostics().empty());

    const json tagged = {{"type", "FeatureCollection"},
                         {"features", json::array({featureOf({{"layer", "cai"}, {"latime", 7}}, polygon(26)),
                                                   featureOf({{"nume", "x"}}, polygon(27)),
                                                   featureOf({{"layer", 4}}, polygon(28)),
                                                   featureOf({{"layer", "cai"}}, polygon(29))})}};
    GeoJsonContextSource mixed(write(dir, "mixt.json", tagged.dump()));
    layers = mixed.scan();
    ASSERT_TRUE(layers) << layers.error().message;
    ASSERT_EQ(layers->size(), 3u);
    EXPECT_EQ((*layers)[0], (SourceLayerInfo{"cai", "Polygon", "EPSG:4326", 2, {{"latime", "Integer64"}}}));
    EXPECT_EQ((*layers)[1], (SourceLayerInfo{"mixt", "Polygon", "EPSG:4326", 1, {{"nume", "String"}}}));
    EXPECT_EQ((*layers)[2], (SourceLayerInfo{"4", "Polygon", "EPSG:4326", 1, {}}));
}

// The system each layer reports: a payload's "metadata.crs", else the GeoJSON "crs" member's name
// (its URNs read as EPSG codes); with a system chosen a file naming none reports none, so that the
// import assigns the chosen one; with none chosen such a file is WGS 84, as RFC 7946 has it.
TEST(GeoJsonContextSource, layersReportTheFilesOwnSystemOrNoneForTheChosenOne) {
    QV::Test::TempDir dir;
    auto named = [](const char* name) { return json{{"type", "name"}, {"properties", {{"name", name}}}}; };
    const struct {
        const char* name;
        json metadata;  // null: none
        json crs;       // null: no "crs" member
        const char* chosen;
        const char* authority;
    } cases[] = {
        {"payload", {{"crs", "EPSG:3844"}}, nullptr, "", "EPSG:3844"},
        {"payload, another chosen", {{"crs", "EPSG:3844"}}, nullptr, "EPSG:4326", "EPSG:3844"},
        {"payload in WGS 84", {{"crs", "EPSG:4326"}}, nullptr, "", "EPSG:4326"},
        {"payload in WGS 84, a system chosen", {{"crs", "EPSG:4326"}}, nullptr, "EPSG:3844", "EPSG:4326"},
        {"plain", nullptr, nullptr, "", "EPSG:4326"},
        {"plain, chosen", nullptr, nullptr, "EPSG:4326", ""},
        {"plain, chosen loosely", nullptr, nullptr, " epsg 31700 ", ""},
        {"plain, no code chosen", nullptr, nullptr, "Stereo 70", ""},
        {"plain, blanks chosen", nullptr, nullptr, "  ", "EPSG:4326"},
        {"empty metadata, chosen", json::object(), nullptr, "EPSG:3844", ""},
        {"urn", nullptr, named("urn:ogc:def:crs:EPSG::3844"), "EPSG:4326", "EPSG:3844"},
        {"urn with a version", nullptr, named("urn:ogc:def:crs:EPSG:6.3:31700"), "EPSG:3844", "EPSG:31700"},
        {"CRS84", nullptr, named("urn:ogc:def:crs:OGC:1.3:CRS84"), "EPSG:3844", "EPSG:4326"},
        {"a name that is no code", nullptr, named("Stereo 70"), "EPSG:3844", "Stereo 70"},
        {"urn, none chosen", nullptr, named("urn:ogc:def:crs:EPSG::3844"), "", "EPSG:3844"},
        {"metadata before the member", {{"crs", "EPSG:31700"}}, named("urn:ogc:def:crs:EPSG::3844"), "EPSG:3844", "EPSG:31700"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        json doc = {{"type", "FeatureCollection"}, {"features", json::array({featureOf({{"layer", "A"}}, polygon(0))})}};
        if (!c.metadata.is_null()) doc["metadata"] = c.metadata;
        if (!c.crs.is_null()) doc["crs"] = c.crs;
        GeoJsonContextSource source(write(dir, "f.geojson", doc.dump()), c.chosen);
        auto layers = source.scan();
        ASSERT_TRUE(layers) << layers.error().message;
        ASSERT_EQ(layers->size(), 1u);
        EXPECT_EQ(layers->front().sourceAuthority, c.authority);
    }
}
