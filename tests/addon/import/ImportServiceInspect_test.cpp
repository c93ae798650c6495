#include <nlohmann/json.hpp>

#include "addon/import/ImportServiceFixture.hpp"

namespace QV::Addon::Svc::ImportTest {

using Core::ErrorCode;
using Core::Import::LayerMapping;
using nlohmann::json;

TEST(ImportServiceRequests, mappingSpecIsReadLeniently) {
    const json request = json::parse(R"({
        "path": "/x/a.gpkg", "sourceCrs": "EPSG:31700", "context": "yes", "cadastralLabels": true, "razaM": 200,
        "mappingSpec": {"specVersion": 1, "layers": [
            {"source": "a", "targetLayer": "ZFPropusa", "action": "materialize", "confidence": 0.5,
             "columnMap": [{"source": "c", "target": "Cod_ZF", "confidence": "high"}, {"source": "d"}, 7]},
            {"source": "b", "targetLayer": "ZFExistenta"},
            {"source": "s", "targetLayer": "ZFPropusa", "action": "skip"},
            {"source": "t", "targetLayer": "ZFPropusa", "action": "other"},
            {"source": "u", "action": "materialize"},
            "text"]}})");
    const ImportRequest r = ImportService::parseMappingSpec(request);
    EXPECT_EQ(r.path, std::filesystem::path("/x/a.gpkg"));
    EXPECT_EQ(r.sourceCrs, "EPSG:31700");
    EXPECT_FALSE(r.context);
    EXPECT_EQ(r.cadastralLabels, true);
    EXPECT_EQ(r.radius, 200.0);
    EXPECT_FALSE(r.radiusInvalid);
    ASSERT_TRUE(r.layers);
    EXPECT_EQ(*r.layers, (std::vector<LayerMapping>{{"a", "ZFPropusa", 0.5, {{"c", "Cod_ZF", 1.0}}}, {"b", "ZFExistenta", 1.0, {}}}));

    EXPECT_FALSE(ImportService::parseMappingSpec(json::parse(R"({"path":"p"})")).layers);
    const auto empty = ImportService::parseMappingSpec(json::parse(R"({"mappingSpec":{"layers":[]}})"));
    ASSERT_TRUE(empty.layers);
    EXPECT_TRUE(empty.layers->empty());
    EXPECT_EQ(ImportService::parseMappingSpec(json::array()).path, std::filesystem::path());
}

TEST(ImportServiceRequests, radiusAndErrorCodes) {
    const struct {
        const char* request;
        std::optional<double> radius;
        bool invalid;
    } radii[] = {
        {R"({"razaM":0})", 0.0, false},       {R"({"razaM":200})", 200.0, false},  {R"({"razaM":200.01})", std::nullopt, true},
        {R"({"razaM":-0.5})", std::nullopt, true}, {R"({"razaM":"50"})", std::nullopt, true},
        {R"({"razaM":true})", std::nullopt, true}, {R"({"razaM":null})", std::nullopt, false},
        {R"({})", std::nullopt, false},        {R"([1])", std::nullopt, false},
    };
    for (const auto& c : radii)
        EXPECT_EQ(ImportService::parseRadius(json::parse(c.request)), std::make_pair(c.radius, c.invalid)) << c.request;

    const std::pair<ErrorCode, const char*> codes[] = {
        {ErrorCode::Parse, "E_INVALID"},          {ErrorCode::Invalid, "E_INVALID"},
        {ErrorCode::NotFound, "E_NOT_READY"},     {ErrorCode::Cancelled, "E_CANCELLED"},
        {ErrorCode::TeamworkForbidden, "E_TEAMWORK_FORBIDDEN"}, {ErrorCode::TeamworkLocked, "E_TEAMWORK_LOCKED"},
        {ErrorCode::TeamworkOffline, "E_TEAMWORK_OFFLINE"},     {ErrorCode::Gdal, "E_IMPORT_FAILED"},
        {ErrorCode::State, "E_IMPORT_FAILED"},
    };
    for (const auto& [code, text] : codes) EXPECT_EQ(importErrorCode(code), text);
    EXPECT_EQ(verdictName(0), "accept");
    EXPECT_EQ(verdictName(1), "reproject");
    EXPECT_EQ(verdictName(7), "assign");
}

TEST_F(ImportServiceTest, inspectionAnswersInventoryAndProposedMapping) {
    ASSERT_EQ(runScript("make-sources.py", "'" + files.path().string() + "'"), 0);
    const auto path = files / "sources.gpkg";

    // A plan inspection needs the pinned pack's template.
    auto refused = service.openSource(path, "", false);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().code, ErrorCode::NotFound);

    loadTemplate();
    auto inspection = service.openSource(path, "", false);
    ASSERT_TRUE(inspection) << describe(inspection.error());
    const json j = ImportService::inventoryJson(*inspection, path.string());
    EXPECT_EQ(j["inventory"]["inventoryId"], path.string());
    EXPECT_EQ(j["inventory"]["path"], path.string());
    std::map<std::string, json> byName;
    for (const auto& l : j["inventory"]["layers"]) byName[l["name"]] = l;
    EXPECT_EQ(byName["tabel"]["aspatial"], true);
    EXPECT_TRUE(byName["tabel"]["crs"].is_null());
    EXPECT_EQ(byName["parcele4326"]["crs"], json::parse(R"({"verdict":"reproject","sourceAuthority":"EPSG:4326"})"));
    EXPECT_EQ(byName["fara_crs"]["crs"], json::parse(R"({"verdict":"assign","sourceAuthority":""})"));
    EXPECT_EQ(byName["ZFPropusa"]["columns"][0], json::parse(R"({"name":"cod_zf","ogrType":"String"})"));

    const json& layers = j["mapping"]["layers"];
    ASSERT_EQ(layers.size(), inspection->layers.size());
    for (const auto& l : layers) {
        if (l["source"] == "ZFPropusa") {
            EXPECT_EQ(l, json::parse(R"({"source":"ZFPropusa","targetLayer":"ZFPropusa","action":"materialize","confidence":1.0,
                                         "columnMap":[{"source":"cod_zf","target":"Cod_ZF","confidence":1.0}]})"));
        } else {
            EXPECT_EQ(l["action"], "skip") << l.dump();
            EXPECT_EQ(l["targetLayer"], "");
        }
    }
    EXPECT_EQ(j["mapping"]["specVersion"], 1);

    // A context inspection maps every spatial layer onto itself and leaves the table out.
    auto context = service.openSource(path, "", true);
    ASSERT_TRUE(context);
    const json m = ImportService::mappingJson(*context, path.string());
    EXPECT_EQ(m["layers"].size(), context->layers.size() - 1);
    for (const auto& l : m["layers"]) {
        EXPECT_EQ(l["action"], "materialize");
        EXPECT_EQ(l["source"], l["targetLayer"]);
    }
}

}  // namespace QV::Addon::Svc::ImportTest
