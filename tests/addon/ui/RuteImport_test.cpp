// The import and context-batch routes through the page's road, over the application on the
// stand-in host: the request checks and gates, context batches imported, imported again,
// refreshed, listed and dropped from small payloads, and a plan import with the demo rule pack.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "acbridge/common/IElementStore.hpp"
#include "addon/features/ValidationService.hpp"
#include "addon/svc/ProjectService.hpp"
#include "addon/ui/RouterFixture.hpp"
#include "core/Dosare.hpp"
#include "core/Limba.hpp"
#include "support/CrossCheck.hpp"

namespace QV::Addon::Ui::RouterTest {
namespace {

namespace fs = std::filesystem;

constexpr const char* kImportRadiusMessage = "raza de lucru trebuie sa fie un numar intre 0 si 200 m";
constexpr const char* kImportNoRulepackText = "proiectul nu are un set de reguli (rule-pack): configureaza unul intai";
constexpr const char* kImportNoGeorefText = "proiectul nu este georeferentiat: ancoreaza limita UAT intai";
constexpr const char* kImportSomeBatch = "0b9e6a52-6a4e-4d0e-9a51-3c2f6f0d7e11";

// A context payload as the GIS service sends it: one road per id, 10 m apart from x0.
json importRoads(const std::vector<std::string>& ids, double x0) {
    json features = json::array();
    double x = x0;
    for (const auto& id : ids) {
        features.push_back({{"type", "Feature"},
                            {"properties", {{"layer", "drumuri"}, {"id", id}}},
                            {"geometry",
                             {{"type", "LineString"},
                              {"coordinates", json::array({json::array({x, 400000.0}), json::array({x + 5, 400003.0})})}}}});
        x += 10;
    }
    return {{"type", "FeatureCollection"}, {"metadata", {{"crs", "EPSG:3844"}}}, {"features", features}};
}

class ImportRoutes : public RouterFixture {
protected:
    ::QV::Test::TempDir files;

    void georeference() {
        auto& p = host.project();
        Host::GeoLocation g = *p.geoLocation();
        g.eastings = 500000;
        g.northings = 400000;
        ASSERT_EQ(Host::kOk, p.setSurveyPointLock(false));
        ASSERT_EQ(Host::kOk, p.setGeoLocation(g));
    }
    // The rule packs the build lays beside the add-on, the demo "PUZ" pack among them.
    void installDemoPack() { host.setAddOnPath((::QV::Test::buildDir() / "src" / "addon" / "libquorvia.so").string()); }

    std::size_t contextElements() { return runtime.services().elements->contextElements().size(); }
    bool undoStepRan(const std::string& name) {
        for (const auto& s : host.undo().history())
            if (s.name == name) return true;
        return false;
    }
    json batches() {
        const json reply = callJson("contextList");
        EXPECT_EQ(true, reply["ok"]) << reply.dump();
        return reply["data"]["batches"];
    }
};

TEST_F(ImportRoutes, requestsThatFailTheirChecksOrGatesAnswerWithoutImporting) {
    // Not georeferenced, no rule pack installed, no project object: the identity's pack members
    // stay null.
    const std::string payload = (files / "roads.geojson").string();
    ::QV::Test::writeFile(payload, importRoads({"R1"}, 500000).dump());
    struct Case {
        const char* route;
        json request;
        const char* code;
        const char* message;
        bool identity;  // the error reply carries the rule-pack identity under "data"
    };
    const Case cases[] = {
        {"importInspect", json::object(), "E_INVALID", "path is required", false},
        {"importInspect", json{{"path", 5}}, "E_INVALID", "path is required", false},
        {"importInspect", json{{"path", payload}}, "E_NO_RULEPACK", kImportNoRulepackText, false},
        // Only a JSON boolean makes a context inspection.
        {"importInspect", json{{"path", payload}, {"context", "true"}}, "E_NO_RULEPACK", kImportNoRulepackText, false},
        {"importAutomap", json::array(), "E_INVALID", "path is required", false},
        // No rule-pack special case here: the template's absence answers its import code.
        {"importAutomap", json{{"path", payload}}, "E_NOT_READY", "no rule-pack id given", false},
        {"importRun", json::object(), "E_INVALID", "path is required", true},
        {"importRun", json{{"path", payload}}, "E_NO_RULEPACK", kImportNoRulepackText, true},
        // A plan import takes no radius, so an invalid one does not matter.
        {"importRun", json{{"path", payload}, {"razaM", 900}}, "E_NO_RULEPACK", kImportNoRulepackText, true},
        {"importRun", json{{"path", payload}, {"context", true}, {"razaM", 250}}, "E_INVALID", kImportRadiusMessage, true},
        {"importRun", json{{"path", payload}, {"context", true}, {"razaM", -1}}, "E_INVALID", kImportRadiusMessage, true},
        {"importRun", json{{"path", payload}, {"context", true}, {"razaM", "50"}}, "E_INVALID", kImportRadiusMessage, true},
        {"importRun", json{{"path", payload}, {"context", true}, {"razaM", 200}}, "E_NO_GEOREF", kImportNoGeorefText, true},
        {"importRun", json{{"path", payload}, {"context", true}, {"razaM", nullptr}}, "E_NO_GEOREF", kImportNoGeorefText, true},
        {"contextRefresh", json::object(), "E_INVALID", "sourceId is required", true},
        {"contextRefresh", json{{"sourceId", "0B9E6A52-6A4E-4D0E-9A51-3C2F6F0D7E11"}}, "E_INVALID", "sourceId is required",
         true},
        {"contextRefresh", json{{"sourceId", "not-a-uuid"}, {"razaM", 900}}, "E_INVALID", "sourceId is required", true},
        {"contextRefresh", json{{"sourceId", kImportSomeBatch}, {"razaM", 201}}, "E_INVALID", kImportRadiusMessage, true},
        {"contextRefresh", json{{"sourceId", kImportSomeBatch}, {"razaM", 20}}, "E_NO_GEOREF", kImportNoGeorefText, true},
        {"contextDrop", json{{"sourceId", 7}}, "E_INVALID", "sourceId is required", true},
    };
    const json nullIdentity = json::parse(R"({"schemaVersion":1,"projectGuid":null,"rulepackId":null,"templateVersion":null})");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.route) + " " + c.request.dump());
        const json reply = callJson(c.route, c.request);
        EXPECT_EQ(false, reply["ok"]);
        EXPECT_EQ(c.code, reply["error"]["code"]);
        EXPECT_EQ(c.message, reply["error"]["message"]);
        if (c.identity)
            EXPECT_EQ(nullIdentity, reply["data"]);
        else
            EXPECT_FALSE(reply.contains("data"));
    }
    EXPECT_EQ(0u, contextElements());
    EXPECT_FALSE(app->project().hasProjectObject()) << "a refused request configures nothing";
    EXPECT_EQ(json::parse(R"({"batches":[],"razaPlanului":50.0})"), callJson("contextList")["data"]);

    // A context inspection needs no rule pack.
    const json inspected = callJson("importInspect", {{"path", payload}, {"context", true}});
    ASSERT_EQ(true, inspected["ok"]) << inspected.dump();
    EXPECT_EQ(payload, inspected["data"]["inventory"]["path"]);
    ASSERT_EQ(1u, inspected["data"]["inventory"]["layers"].size());
    EXPECT_EQ("drumuri", inspected["data"]["inventory"]["layers"][0]["name"]);
    EXPECT_EQ(payload, inspected["data"]["mapping"]["inventoryId"]);

    // Even with a pack installed, a context inspection pins none; a plan inspection does.
    installDemoPack();
    ASSERT_EQ(true, callJson("importInspect", {{"path", payload}, {"context", true}})["ok"]);
    EXPECT_FALSE(app->project().hasProjectObject());
    (void)callJson("importInspect", {{"path", payload}});
    EXPECT_EQ("quorvia-demo-puz", app->project().loadPins().value().rulepackId);

    // A router built without the import service says so, with the identity where it belongs.
    JsBridgeRouter::Intrari without = router().intrari();
    without.importService = nullptr;
    JsBridgeRouter bare(std::move(without));
    EXPECT_EQ("E_UNAVAILABLE", bare.handleImportInspect({{"path", payload}})["error"]["code"]);
    const json run = bare.handleImportRun({{"path", payload}});
    EXPECT_EQ("E_UNAVAILABLE", run["error"]["code"]);
    EXPECT_EQ(router().rulepackIdentity(), run["data"]);
}

TEST_F(ImportRoutes, contextBatchesImportedAgainRefreshedListedAndDropped) {
    georeference();
    syncModel();
    const fs::path file = files / "roads.geojson";
    const std::string text = importRoads({"A1", "A2"}, 500000).dump();
    ::QV::Test::writeFile(file, text);

    app->validation().setNeedFullRun(false);
    const json first = callJson("importRun", {{"path", file.string()}, {"context", true}, {"razaM", 30}});
    ASSERT_EQ(true, first["ok"]) << first.dump();
    const json& reply = first["data"];
    json identityPart = reply;
    for (const char* added : {"report", "sourceId", "razaDeLucruM"}) identityPart.erase(added);
    EXPECT_EQ(router().rulepackIdentity(), identityPart);
    EXPECT_EQ(30.0, reply["razaDeLucruM"]);
    EXPECT_FALSE(reply.contains("reimprospatat"));
    EXPECT_EQ(2u, reply["report"]["totals"]["featuresRead"]);
    EXPECT_EQ("roads.geojson", reply["report"]["source"]);
    EXPECT_TRUE(app->validation().needFullRun()) << "the next background run covers the whole store";
    const std::string batch = reply["sourceId"];
    const std::size_t drawn = contextElements();
    EXPECT_EQ(2u, drawn);

    json listed = batches();
    ASSERT_EQ(1u, listed.size());
    EXPECT_EQ(batch, listed[0]["sourceId"]);
    EXPECT_EQ(file.string(), listed[0]["sourcePath"]);
    EXPECT_EQ("drumuri", listed[0]["sourceLayer"]);
    EXPECT_EQ(2, listed[0]["featureCount"]);
    EXPECT_EQ("fresh", listed[0]["staleness"]);
    EXPECT_EQ(2, listed[0]["inPlan"]);
    EXPECT_EQ(30.0, listed[0]["razaM"]);
    EXPECT_EQ(9u, listed[0].size());
    EXPECT_EQ(30.0, callJson("contextList")["data"]["razaPlanului"]);

    const json ids = callJson("contextFeatureIds");
    ASSERT_EQ(true, ids["ok"]) << ids.dump();
    EXPECT_EQ(json::parse(R"(["A1","A2"])"), ids["data"]["ids"]);
    EXPECT_EQ(true, ids["data"]["stiut"]);
    EXPECT_EQ(true, ids["data"]["formeStiute"]);
    EXPECT_EQ("FeatureCollection", ids["data"]["forme"]["type"]);
    EXPECT_EQ(2u, ids["data"]["forme"]["features"].size());

    // The same file again, without a radius: the batch is replaced under its id with the last
    // radius, in an undo step of its own; nothing is drawn twice.
    const json again = callJson("importRun", {{"path", file.string()}, {"context", true}});
    ASSERT_EQ(true, again["ok"]) << again.dump();
    EXPECT_EQ(true, again["data"]["reimprospatat"]);
    EXPECT_EQ(batch, again["data"]["sourceId"]);
    EXPECT_EQ(30.0, again["data"]["razaDeLucruM"]);
    EXPECT_TRUE(undoStepRan("Aducere context Quorvia"));
    EXPECT_EQ(drawn, contextElements());
    EXPECT_EQ(1u, batches().size());

    // A re-import or a refresh that cannot read the file keeps the batch and its elements.
    ::QV::Test::writeFile(file, "{\"type\": \"FeatureCollection\", \"features\": [");
    for (const char* route : {"importRun", "contextRefresh"}) {
        SCOPED_TRACE(route);
        const json request = std::string(route) == "importRun" ? json{{"path", file.string()}, {"context", true}}
                                                               : json{{"sourceId", batch}};
        const json failed = callJson(route, request);
        EXPECT_EQ(false, failed["ok"]) << failed.dump();
        EXPECT_EQ(router().rulepackIdentity(), failed["data"]);
        listed = batches();
        ASSERT_EQ(1u, listed.size());
        EXPECT_EQ(batch, listed[0]["sourceId"]);
        EXPECT_EQ("stale", listed[0]["staleness"]);
        EXPECT_EQ(drawn, contextElements());
    }
    fs::remove(file);
    const json moved = callJson("contextRefresh", {{"sourceId", batch}});
    EXPECT_EQ(false, moved["ok"]);
    EXPECT_EQ(1u, batches().size());
    EXPECT_EQ(drawn, contextElements());

    // Back in place: the refresh takes the new radius.
    ::QV::Test::writeFile(file, text);
    const json refreshed = callJson("contextRefresh", {{"sourceId", batch}, {"razaM", 80}, {"cadastralLabels", false}});
    ASSERT_EQ(true, refreshed["ok"]) << refreshed.dump();
    EXPECT_EQ(batch, refreshed["data"]["sourceId"]);
    EXPECT_EQ(80.0, refreshed["data"]["razaDeLucruM"]);
    EXPECT_EQ(0, refreshed["data"]["adoptedKept"]);
    EXPECT_EQ(2u, refreshed["data"]["report"]["totals"]["featuresRead"]);
    EXPECT_EQ(80.0, batches()[0]["razaM"]);

    // Dropped under the English undo name; the identity alone answers.
    Limba::Seteaza(Limba::kEngleza);
    const json dropped = callJson("contextDrop", {{"sourceId", batch}});
    ASSERT_EQ(true, dropped["ok"]) << dropped.dump();
    EXPECT_EQ(router().rulepackIdentity(), dropped["data"]);
    EXPECT_TRUE(undoStepRan("Quorvia context batch removal"));
    EXPECT_EQ(0u, contextElements());
    EXPECT_EQ(json::parse(R"({"batches":[],"razaPlanului":50.0})"), callJson("contextList")["data"]);
}

TEST_F(ImportRoutes, cadastralLabelsDefaultFollowsThePinnedPlanType) {
    // A "PUG" pack in the user's pack folder; the demo "PUZ" pack beside the add-on.
    const fs::path pug = Dosare::Rulepacks() / "pug-test";
    fs::create_directories(pug);
    ::QV::Test::writeFile(pug / "manifest.json", R"({"planType":"PUG","templateVersion":"1.0"})");
    installDemoPack();

    EXPECT_EQ(json::parse(R"({"enabled":false,"planType":""})"), callJson("contextLabelsDefault")["data"]);
    struct Case {
        const char* pack;
        const char* answer;
    };
    const Case cases[] = {
        {"pug-test", R"({"enabled":false,"planType":"PUG"})"},
        {"quorvia-demo-puz", R"({"enabled":true,"planType":"PUZ"})"},
        {"not-installed", R"({"enabled":false,"planType":""})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pack);
        auto pins = app->project().loadPins();
        ASSERT_TRUE(pins);
        pins->rulepackId = c.pack;
        ASSERT_TRUE(app->project().savePins(*pins));
        const json reply = callJson("contextLabelsDefault");
        EXPECT_EQ(true, reply["ok"]);
        EXPECT_EQ(json::parse(c.answer), reply["data"]);
    }
}

TEST_F(ImportRoutes, planImportWithTheDemoPackPinnedOnFirstUse) {
    QV_NEEDS(::QV::Test::missingPython("osgeo.gdal"));
    const auto script = ::QV::Test::sourceDir() / "tests" / "fixtures" / "import" / "make-sources.py";
    ASSERT_EQ(0, ::QV::Test::runCommand(::QV::Test::systemPython() + " '" + script.string() + "' '" +
                                        files.path().string() + "' >/dev/null 2>&1"));
    const std::string gpkg = (files / "sources.gpkg").string();
    installDemoPack();
    georeference();
    const Core::Uuid zoneFeature = Core::Uuid::random();
    (void)zone(ownLayer("ZFPropusa"), rect(0, 0, 10, 10), zoneFeature);
    syncModel();
    // No pinned template yet: a feature answers no template columns.
    EXPECT_EQ(json::array(), callJson("getFeature", {{"featureUuid", zoneFeature.toString()}})["data"]["templateColumns"]);

    // The inspection pins the installed pack with a template, then proposes a mapping.
    const json inspected = callJson("importInspect", {{"path", gpkg}});
    ASSERT_EQ(true, inspected["ok"]) << inspected.dump();
    EXPECT_EQ("quorvia-demo-puz", app->project().loadPins().value().rulepackId);
    std::vector<std::string> layers;
    for (const auto& l : inspected["data"]["inventory"]["layers"]) layers.push_back(l["name"]);
    EXPECT_NE(std::find(layers.begin(), layers.end(), "zone31700"), layers.end());
    const json automap = callJson("importAutomap", {{"path", gpkg}});
    ASSERT_EQ(true, automap["ok"]) << automap.dump();
    EXPECT_EQ(inspected["data"]["mapping"], automap["data"]["mapping"]);

    // Now "getFeature" reaches the pinned template through the import service: the columns of
    // its layer in the template's order, as sqlite3 reads them from the pack's file.
    QV_NEEDS(::QV::Test::missingProgram("sqlite3"));
    std::string columns;
    const fs::path templateFile = ::QV::Test::buildDir() / "src" / "addon" / "rulepacks" / "quorvia-demo-puz" / "template.gpkg";
    ASSERT_EQ(0, ::QV::Test::runCommand("sqlite3 '" + templateFile.string() +
                                            "' \"SELECT name FROM pragma_table_info('ZFPropusa') WHERE pk = 0 "
                                            "AND name NOT IN (SELECT column_name FROM gpkg_geometry_columns)\"",
                                        &columns));
    std::string answered;
    const json feature = callJson("getFeature", {{"featureUuid", zoneFeature.toString()}});
    for (const auto& c : feature["data"]["templateColumns"])
        answered += c["name"].get<std::string>() + "\n";
    EXPECT_FALSE(answered.empty());
    EXPECT_EQ(columns, answered);

    // An empty mapping opens no proposal and brings nothing, which is no success.
    const json empty = callJson("importRun", {{"path", gpkg}, {"mappingSpec", {{"layers", json::array()}}}});
    EXPECT_EQ(false, empty["ok"]) << empty.dump();
    EXPECT_EQ("E_NOTHING_IMPORTED", empty["error"]["code"]);
    EXPECT_EQ("quorvia-demo-puz", empty["data"]["rulepackId"]);

    // The palette's mapping: the EPSG:31700 zones drawn as proposed zones.
    json spec = automap["data"]["mapping"];
    for (auto& l : spec["layers"])
        if (l["source"] == "zone31700") {
            l["targetLayer"] = "ZFPropusa";
            l["action"] = "materialize";
            l["columnMap"] = json::parse(R"([{"source":"Cod_ZF","target":"Cod_ZF"}])");
        } else {
            l["action"] = "skip";
        }
    const std::size_t before = runtime.services().elements->ownElements().size();
    const json run = callJson("importRun", {{"path", gpkg}, {"mappingSpec", spec}, {"razaM", 900}});
    ASSERT_EQ(true, run["ok"]) << run.dump();
    EXPECT_EQ("quorvia-demo-puz", run["data"]["rulepackId"]);
    EXPECT_FALSE(run["data"].contains("razaDeLucruM"));
    const std::uint64_t created = run["data"]["report"]["totals"]["created"];
    EXPECT_GT(created, 0u);
    EXPECT_EQ(before + created, runtime.services().elements->ownElements().size());
}

// A GeoJSON file through the wizard with the coordinate system the user chose: a file naming no
// system takes the chosen one (a WGS 84 square lands where GDAL puts it in Stereo 70), a file
// naming its own keeps it, and with none chosen a file naming none is WGS 84 (refused when its
// coordinates cannot be longitude and latitude).
TEST_F(ImportRoutes, aGeoJsonFileTakesTheChosenSystemWhenItNamesNone) {
    QV_NEEDS(::QV::Test::missingPython("osgeo.osr"));
    installDemoPack();
    georeference();
    syncModel();
    // One proposed zone, a square given by its south-west corner and side.
    auto square = [](double x, double y, double side, const char* code, json extra = json::object()) {
        json ring = json::array({json::array({x, y}), json::array({x + side, y}), json::array({x + side, y + side}),
                                 json::array({x, y + side}), json::array({x, y})});
        json doc = {{"type", "FeatureCollection"},
                    {"features", json::array({{{"type", "Feature"},
                                               {"properties", {{"layer", "ZFPropusa"}, {"Cod_ZF", code}}},
                                               {"geometry", {{"type", "Polygon"}, {"coordinates", json::array({ring})}}}}})}};
        doc.update(extra);
        return doc;
    };
    const json stereo70 = square(500100, 400100, 10, "ZF03");
    const json wgs84 = square(26.1, 44.43, 0.0001, "ZF05");
    const json namesItsOwn = square(500200, 400200, 10, "ZF06",
                                    {{"crs", {{"type", "name"}, {"properties", {{"name", "urn:ogc:def:crs:EPSG::3844"}}}}}});
    const json payloadOf4326 = square(26.1, 44.43, 0.0001, "ZF07", {{"metadata", {{"crs", "EPSG:4326"}}}});

    // The Stereo 70 bounds of the WGS 84 square's four corners as GDAL reprojects them (longitude first).
    std::string projected;
    ASSERT_EQ(0, ::QV::Test::runCommand(
                     ::QV::Test::systemPython() +
                         " -c \"from osgeo import osr; a = osr.SpatialReference(); a.ImportFromEPSG(4326); "
                         "a.SetAxisMappingStrategy(osr.OAMS_TRADITIONAL_GIS_ORDER); b = osr.SpatialReference(); b.ImportFromEPSG(3844); "
                         "b.SetAxisMappingStrategy(osr.OAMS_TRADITIONAL_GIS_ORDER); t = osr.CoordinateTransformation(a, b); "
                         "p = [t.TransformPoint(x, y)[:2] for x in (26.1, 26.1001) for y in (44.43, 44.4301)]; "
                         "print('%.4f %.4f %.4f %.4f' % (min(q[0] for q in p), min(q[1] for q in p), max(q[0] for q in p), max(q[1] for q in p)))\"",
                     &projected));
    double gdal[4] = {};
    ASSERT_EQ(4, std::sscanf(projected.c_str(), "%lf %lf %lf %lf", &gdal[0], &gdal[1], &gdal[2], &gdal[3])) << projected;

    struct Case {
        const char* file;
        const json* doc;
        const char* chosen;         // empty: none chosen
        const char* verdict;        // the layer's system as inspected; null: the file is refused
        const char* authority;
        std::vector<double> bounds;  // minX, minY, maxX, maxY of the imported zone in Stereo 70
    };
    const Case cases[] = {
        {"s70.geojson", &stereo70, "", nullptr, nullptr, {}},
        {"s70.geojson", &stereo70, "EPSG:3844", "assign", "", {500100, 400100, 500110, 400110}},
        {"wgs84.geojson", &wgs84, "epsg 4326", "assign", "", {gdal[0], gdal[1], gdal[2], gdal[3]}},
        {"own.geojson", &namesItsOwn, "EPSG:4326", "accept", "EPSG:3844", {500200, 400200, 500210, 400210}},
        {"payload4326.json", &payloadOf4326, "", "reproject", "EPSG:4326", {gdal[0], gdal[1], gdal[2], gdal[3]}},
        {"wgs84.geojson", &wgs84, "", "reproject", "EPSG:4326", {gdal[0], gdal[1], gdal[2], gdal[3]}},
        {"payload4326.json", &payloadOf4326, "EPSG:3844", "reproject", "EPSG:4326", {gdal[0], gdal[1], gdal[2], gdal[3]}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " chosen '" + c.chosen + "'");
        const std::string path = (files / c.file).string();
        ::QV::Test::writeFile(path, c.doc->dump());
        json request = {{"path", path}};
        if (*c.chosen) request["sourceCrs"] = c.chosen;
        const json inspected = callJson("importInspect", request);
        if (!c.verdict) {
            EXPECT_EQ("E_INVALID", inspected["error"]["code"]) << inspected.dump();
            continue;
        }
        ASSERT_EQ(true, inspected["ok"]) << inspected.dump();
        const json& layer = inspected["data"]["inventory"]["layers"][0];
        EXPECT_EQ(c.verdict, layer["crs"]["verdict"]) << layer.dump();
        EXPECT_EQ(c.authority, layer["crs"]["sourceAuthority"]) << layer.dump();

        const json before = callJson("mapFeatures")["data"]["features"];
        request["mappingSpec"] = inspected["data"]["mapping"];
        const json run = callJson("importRun", request);
        ASSERT_EQ(true, run["ok"]) << run.dump();
        EXPECT_EQ(1, run["data"]["report"]["totals"]["created"]) << run.dump();
        syncModel();
        const json after = callJson("mapFeatures");
        std::vector<json> added;
        for (const json& f : after["data"]["features"])
            if (std::find(before.begin(), before.end(), f) == before.end()) added.push_back(f);
        ASSERT_EQ(1u, added.size());
        double box[4] = {1e300, 1e300, -1e300, -1e300};
        for (const json& p : added[0]["geometry"]["coordinates"][0]) {
            box[0] = std::min(box[0], p[0].get<double>());
            box[1] = std::min(box[1], p[1].get<double>());
            box[2] = std::max(box[2], p[0].get<double>());
            box[3] = std::max(box[3], p[1].get<double>());
        }
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(c.bounds[static_cast<std::size_t>(i)], box[i], 0.01) << i;
    }
}

// A GeoJSON file as GIS programs write it (RFC 7946: no "crs", WGS 84 longitude and latitude, no
// "layer" property) through the wizard: one source layer named after the file, its features on the
// target the user chose, where GDAL's ogr2ogr puts them in Stereo 70 (with and without a chosen
// system), attributes from the mapping only. A run that brings nothing fails and says why.
TEST_F(ImportRoutes, anRfc7946FileLandsOnTheWizardsTargetWhereGdalPutsIt) {
    installDemoPack();
    georeference();
    syncModel();
    const fs::path file = files / "zone-rfc7946.geojson";
    fs::copy_file(::QV::Test::sourceDir() / "tests" / "fixtures" / "import" / "zone-rfc7946.geojson", file);

    const json inspected = callJson("importInspect", {{"path", file.string()}});
    ASSERT_EQ(true, inspected["ok"]) << inspected.dump();
    const json& layers = inspected["data"]["inventory"]["layers"];
    ASSERT_EQ(1u, layers.size()) << layers.dump();
    EXPECT_EQ("zone-rfc7946", layers[0]["name"]);
    EXPECT_EQ(2, layers[0]["featureCount"]);
    EXPECT_EQ("Polygon", layers[0]["geometryTypeName"]);
    EXPECT_EQ(json::parse(R"({"verdict":"reproject","sourceAuthority":"EPSG:4326"})"), layers[0]["crs"]);

    // The wizard: the user picks the target, which takes the source columns of the same name.
    json spec = inspected["data"]["mapping"];
    ASSERT_EQ(1u, spec["layers"].size());
    json& entry = spec["layers"][0];
    entry["targetLayer"] = "ZFPropusa";
    entry["action"] = "materialize";
    entry["columnMap"] = json::array();
    for (const json& c : layers[0]["columns"]) entry["columnMap"].push_back({{"source", c["name"]}, {"target", c["name"]}});

    // The same file as GDAL reprojects it, vertex by vertex.
    QV_NEEDS(::QV::Test::missingProgram("ogr2ogr"));
    const fs::path gdalOut = files / "gdal-3844.geojson";
    std::string gdalSays;
    ASSERT_EQ(0, ::QV::Test::runCommand("ogr2ogr -f GeoJSON -t_srs EPSG:3844 -lco COORDINATE_PRECISION=6 '" + gdalOut.string() +
                                            "' '" + file.string() + "' 2>&1",
                                        &gdalSays))
        << gdalSays;
    std::map<std::string, std::vector<std::pair<double, double>>> gdal;  // by "Cod_ZF"
    const json reprojected = json::parse(::QV::Test::readText(gdalOut));
    for (const json& f : reprojected["features"])
        for (const json& p : f["geometry"]["coordinates"][0])
            gdal[f["properties"]["Cod_ZF"].get<std::string>()].emplace_back(p[0].get<double>(), p[1].get<double>());
    ASSERT_EQ(2u, gdal.size()) << gdalSays << reprojected.dump();

    for (const char* chosen : {"", "EPSG:4326"}) {
        SCOPED_TRACE(std::string("chosen '") + chosen + "'");
        json request = {{"path", file.string()}, {"mappingSpec", spec}};
        if (*chosen) request["sourceCrs"] = chosen;
        const json before = callJson("mapFeatures")["data"]["features"];
        const json run = callJson("importRun", request);
        ASSERT_EQ(true, run["ok"]) << run.dump();
        EXPECT_EQ(2, run["data"]["report"]["totals"]["created"]) << run.dump();
        syncModel();
        // The stored features, as the sync read them from the drawn zones.
        const json after = callJson("mapFeatures");
        std::vector<json> added;
        for (const json& f : after["data"]["features"])
            if (std::find(before.begin(), before.end(), f) == before.end()) added.push_back(f);
        ASSERT_EQ(2u, added.size()) << after.dump();
        for (const json& f : added) {
            const json& p = f["properties"];
            EXPECT_EQ("ZFPropusa", p["layer"]) << p.dump();
            ASSERT_TRUE(p.contains("Cod_SZF")) << p.dump();
            const std::string code = p["Cod_SZF"];
            ASSERT_TRUE(gdal.contains(code)) << p.dump();
            // Every vertex within a millimetre of GDAL's, and as many (the ring closed once).
            const auto& expected = gdal[code];
            const json& ring = f["geometry"]["coordinates"][0];
            EXPECT_EQ(expected.size(), ring.size()) << ring.dump();
            for (const auto& [x, y] : expected) {
                double nearest = 1e300;
                for (const json& q : ring) nearest = std::min(nearest, std::hypot(q[0].get<double>() - x, q[1].get<double>() - y));
                EXPECT_LT(nearest, 0.001) << code << " " << x << " " << y;
            }
            // Attributes come from the mapping: never the target's or the source's layer name.
            EXPECT_NE("ZFPropusa", p.value("Tip_SZF", "")) << p.dump();
            EXPECT_NE("zone-rfc7946", p.value("Tip_SZF", "")) << p.dump();
            if (code == "V1a") {
                EXPECT_EQ("Scuar", p.value("Tip_SZF", "")) << p.dump();
            } else {
                EXPECT_EQ("Locuințe noi", p.value("Nume", "")) << p.dump();
            }
        }
    }

    // A run that brings nothing is no success: no layer with a target, or none holding a shape.
    json skipped = spec;
    skipped["layers"][0]["action"] = "skip";
    const fs::path points = files / "points.geojson";
    ::QV::Test::writeFile(points, R"({"type":"FeatureCollection","features":[{"type":"Feature","properties":{"Cod_ZF":"ZF03"},)"
                                  R"("geometry":{"type":"Point","coordinates":[26.1,44.43]}}]})");
    json pointSpec = spec;
    pointSpec["layers"][0]["source"] = "points";
    struct Nothing {
        json request;
        const char* message;  // the start of the Romanian message
    };
    const Nothing nothing[] = {
        {{{"path", file.string()}, {"mappingSpec", skipped}}, "Nu a intrat nimic în plan: niciun strat din fișier nu are un strat țintă."},
        {{{"path", file.string()}, {"mappingSpec", {{"layers", json::array()}}}}, "Nu a intrat nimic în plan: niciun strat"},
        {{{"path", points.string()}, {"mappingSpec", pointSpec}}, "Nu a intrat nimic în plan: straturile alese nu au niciun obiect"},
    };
    const std::size_t drawn = runtime.services().elements->ownElements().size();
    for (const Nothing& n : nothing) {
        SCOPED_TRACE(n.request.dump());
        const json run = callJson("importRun", n.request);
        EXPECT_EQ(false, run["ok"]) << run.dump();
        EXPECT_EQ("E_NOTHING_IMPORTED", run["error"]["code"]);
        EXPECT_EQ(0u, run["error"]["message"].get<std::string>().rfind(n.message, 0)) << run.dump();
    }
    // Features read but every one refused by the host: the first refusal is named.
    host.test().failAlways("elements.create", Host::kErrGeneral);
    const json refused = callJson("importRun", {{"path", file.string()}, {"mappingSpec", spec}});
    host.test().clearFaults();
    EXPECT_EQ("E_NOTHING_IMPORTED", refused["error"]["code"]) << refused.dump();
    EXPECT_EQ(0u, refused["error"]["message"].get<std::string>().rfind(
                      "Nu a intrat nimic în plan: niciunul din cele 2 obiecte citite nu s-a putut desena. Primul refuz (ZFPropusa): ", 0))
        << refused.dump();
    EXPECT_EQ(drawn, runtime.services().elements->ownElements().size());
    Limba::Seteaza(Limba::kEngleza);
    const json english = callJson("importRun", nothing[0].request);
    Limba::Seteaza(Limba::kRomana);
    EXPECT_EQ(0u, english["error"]["message"].get<std::string>().rfind("Nothing went into the plan", 0)) << english.dump();
}

// Import sources come as whole paths only: a relative one would be resolved against the
// program's working folder, so every import route refuses it and opens nothing.
TEST_F(ImportRoutes, aRelativeSourcePathIsRefusedByEveryImportRoute) {
    installDemoPack();
    georeference();
    syncModel();
    for (const char* path : {"../../etc/passwd", "zone.geojson", "./sources.gpkg"}) {
        for (const char* route : {"importInspect", "importAutomap", "importRun"}) {
            for (const bool context : {false, true}) {
                SCOPED_TRACE(std::string(route) + " " + path + (context ? " context" : ""));
                const json reply = callJson(route, {{"path", path}, {"context", context}});
                EXPECT_EQ(false, reply["ok"]) << reply.dump();
                EXPECT_EQ("E_INVALID", reply["error"]["code"]);
                const std::string message = reply["error"]["message"];
                EXPECT_EQ(0u, message.rfind("Calea fișierului trebuie să fie întreagă", 0)) << message;
                EXPECT_NE(std::string::npos, message.find(path)) << message;
            }
        }
    }
    EXPECT_EQ(0u, contextElements());
}

}  // namespace
}  // namespace QV::Addon::Ui::RouterTest
