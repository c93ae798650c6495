// The feature editing routes through the page's road, over an application on the stand-in host
// with a few zones in its working store.

#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "addon/ui/RouterFixture.hpp"
#include "core/Uuid.hpp"

namespace QV::Addon::Ui::RouterTest {
namespace {

constexpr const char* kMissingUuid = "0b9e6a52-6a4e-4d0e-9a51-3c2f6f0d7e11";

class FeatureRoutes : public RouterFixture {
protected:
    Core::Uuid local = Core::Uuid::random();     // "L1a": a local code
    Core::Uuid official = Core::Uuid::random();  // "ZF03"
    AcBridge::AcGuid localZone{};

    void SetUp() override {
        RouterFixture::SetUp();
        const std::int32_t zf = ownLayer("ZFPropusa");
        localZone = zone(zf, rect(0, 0, 10, 10), local, "ZFPropusa", "L1a");
        (void)zone(zf, rect(10, 0, 20, 10), official, "ZFPropusa", "ZF03");
        syncModel();
    }

    // A refused request reaches no service: nothing in the model changes and no undo step runs.
    void expectRefusedWithoutEdits(const std::string& route, const json& request, const std::string& code,
                                   const std::string& message) {
        SCOPED_TRACE(route + " " + request.dump());
        host.test().clearCalls();
        const std::size_t steps = host.undo().history().size();
        const json reply = callJson(route, request);
        EXPECT_EQ(false, reply["ok"]);
        EXPECT_EQ(code, reply["error"]["code"]);
        EXPECT_EQ(message, reply["error"]["message"]);
        EXPECT_EQ(steps, host.undo().history().size());
        for (const auto& c : host.test().calls())
            EXPECT_FALSE(c.op.starts_with("undo.") || c.op.starts_with("elements.create") ||
                         c.op.starts_with("elements.modify") || c.op.starts_with("elements.delete"))
                << c.op;
    }
};

TEST_F(FeatureRoutes, requestsThatFailTheirChecksChangeNothing) {
    struct Case {
        const char* route;
        json request;
        const char* code;
        const char* message;
    };
    const Case cases[] = {
        {"getFeature", json::object(), "E_INVALID", "featureUuid is required"},
        {"getFeature", json{{"featureUuid", 7}}, "E_INVALID", "featureUuid is required"},
        {"getFeature", json{{"featureUuid", "0B9E6A52-6A4E-4D0E-9A51-3C2F6F0D7E11"}}, "E_INVALID",
         "featureUuid is not a valid UUID"},
        {"getFeature", json::array({1}), "E_INVALID", "featureUuid is required"},
        {"setAttributes", json{{"featureUuid", kMissingUuid}, {"attributes", json::array()}}, "E_INVALID",
         "attributes must be an object"},
        {"setZoneCode", json{{"featureUuid", kMissingUuid}, {"cod", ""}}, "E_INVALID", "cod is required"},
        {"setZoneCode", json{{"featureUuid", "x"}, {"cod", "ZF01"}}, "E_INVALID", "featureUuid is not a valid UUID"},
        {"setZoneCodeOverride", json{{"featureUuid", "abc"}, {"codZf", "ZF01"}}, "E_INVALID", "featureUuid is required"},
        {"moveZoneClass", json::object(), "E_INVALID", "featureUuid is required"},
        {"moveZoneClass", json{{"featureUuid", "abc"}}, "E_INVALID", "schemaLayerId is required"},
        {"duplicateZoneClass", json{{"featureUuid", "abc"}, {"schemaLayerId", "ZFExistenta"}}, "E_INVALID",
         "featureUuid is not a valid UUID"},
        {"setLayerDates", json{{"dataAprob", "2024-01-01"}}, "E_INVALID", "schemaLayerId is required"},
        {"zoomTo", json{{"featureUuid", kMissingUuid}, {"fractie", 0}}, "E_INVALID", "fractie must be a number in (0, 1]"},
        {"zoomTo", json{{"featureUuid", kMissingUuid}, {"fractie", 1.5}}, "E_INVALID", "fractie must be a number in (0, 1]"},
        {"zoomTo", json{{"featureUuid", kMissingUuid}, {"fractie", "0.5"}}, "E_INVALID", "fractie must be a number in (0, 1]"},
        {"zoomTo", json{{"featureUuid", kMissingUuid}, {"fractie", nullptr}}, "E_INVALID", "fractie must be a number in (0, 1]"},
        {"selectFeature", json{{"featureUuid", 5}}, "E_INVALID", "featureUuid is required"},
        {"getRelations", json{{"featureUuid", "nu"}}, "E_INVALID", "featureUuid is not a valid UUID"},
    };
    for (const Case& c : cases) expectRefusedWithoutEdits(c.route, c.request, c.code, c.message);
}

TEST_F(FeatureRoutes, editingRepliesCarryTheRulepackIdentity) {
    const json refused = callJson("setZoneCode", json{{"featureUuid", local.toString()}});
    EXPECT_EQ("cod is required", refused["error"]["message"]);
    ASSERT_TRUE(refused.contains("data"));
    EXPECT_EQ(1, refused["data"]["schemaVersion"]);
    EXPECT_TRUE(refused["data"].contains("projectGuid"));

    const json ok = callJson("setZoneCode", json{{"featureUuid", local.toString()}, {"cod", "ZF07"}, {"denumire", 3}});
    ASSERT_EQ(true, ok["ok"]) << ok.dump();
    EXPECT_EQ(local.toString(), ok["data"]["featureUuid"]);
    EXPECT_EQ(1, ok["data"]["schemaVersion"]);

    const json missing = callJson("setZoneCode", json{{"featureUuid", kMissingUuid}, {"cod", "ZF07"}});
    EXPECT_EQ("E_NOT_FOUND", missing["error"]["code"]) << missing.dump();
    EXPECT_EQ(1, missing["data"]["schemaVersion"]);
}

TEST_F(FeatureRoutes, getFeatureMarksTheSubzoneColumnsOfALocalCodeOnly) {
    const json l = callJson("getFeature", json{{"featureUuid", local.toString()}});
    ASSERT_EQ(true, l["ok"]) << l.dump();
    EXPECT_EQ("ZFPropusa", l["data"]["layer"]);
    EXPECT_EQ("Cod_ZF", l["data"]["codeColumn"]);
    EXPECT_EQ(true, l["data"]["codeIsTraditional"]);
    EXPECT_EQ("code", l["data"]["readonlyReasons"]["Cod_ZF"]);
    EXPECT_EQ("type", l["data"]["readonlyReasons"]["Tip_ZF"]);
    EXPECT_EQ("subzone", l["data"]["readonlyReasons"]["Cod_SZF"]);
    EXPECT_EQ("subzone", l["data"]["readonlyReasons"]["Tip_SZF"]);
    EXPECT_EQ(l["data"]["readonlyColumns"].size(), l["data"]["readonlyReasons"].size());

    const json o = callJson("getFeature", json{{"featureUuid", official.toString()}});
    ASSERT_EQ(true, o["ok"]) << o.dump();
    EXPECT_EQ(false, o["data"]["codeIsTraditional"]);
    EXPECT_FALSE(o["data"]["readonlyReasons"].contains("Cod_SZF"));

    const json n = callJson("getFeature", json{{"featureUuid", kMissingUuid}});
    EXPECT_EQ("E_NOT_FOUND", n["error"]["code"]) << n.dump();
}

TEST_F(FeatureRoutes, classifySelectionWithAnEmptyRequestUsesTheProposedZones) {
    const json r = callJson("classifySelection", json::object());
    ASSERT_EQ(true, r["ok"]) << r.dump();
    EXPECT_EQ(0u, r["data"]["classified"]);
    for (const char* k : {"skipped", "skippedAlreadyQv", "skippedGeometry", "skippedUnreadable", "skippedNonAdoptable"})
        EXPECT_TRUE(r["data"][k].is_number_unsigned()) << k;
}

// Without a pinned template the store's layers are unknown: an empty collection, still valid.
TEST_F(FeatureRoutes, mapFeaturesWithoutATemplateAnswersAnEmptyCollection) {
    const json r = callJson("mapFeatures");
    ASSERT_EQ(true, r["ok"]) << r.dump();
    EXPECT_EQ(json({{"type", "FeatureCollection"}, {"crs", "EPSG:3844"}, {"features", json::array()}}), r["data"]);
}

TEST_F(FeatureRoutes, selectionZoomAndRelations) {
    const json sel = callJson("selectFeature", json{{"featureUuid", local.toString()}});
    ASSERT_EQ(true, sel["ok"]) << sel.dump();
    EXPECT_EQ(local.toString(), sel["data"]["featureUuid"]);
    const json got = callJson("getSelection", json{{"includeContext", "true"}});
    ASSERT_EQ(true, got["ok"]) << got.dump();
    ASSERT_EQ(1u, got["data"]["features"].size());
    EXPECT_EQ(local.toString(), got["data"]["features"][0]["featureUuid"]);
    EXPECT_EQ(AcBridge::TextDinGuid(localZone), got["data"]["features"][0]["acGuid"]);
    EXPECT_EQ(1u, got["data"]["selectedTotal"]);

    for (const json& fractie : {json(1), json(0.5), json(1.0)}) {
        const json z = callJson("zoomTo", json{{"featureUuid", local.toString()}, {"fractie", fractie}});
        ASSERT_EQ(true, z["ok"]) << z.dump();
        EXPECT_EQ(4u, z["data"]["dreptunghi"].size());
    }
    EXPECT_EQ("E_NOT_FOUND", callJson("selectFeature", json{{"featureUuid", kMissingUuid}})["error"]["code"]);
    const json rel = callJson("getRelations", json{{"featureUuid", local.toString()}});
    ASSERT_EQ(true, rel["ok"]) << rel.dump();
    EXPECT_TRUE(rel["data"]["relations"].is_array());
}

TEST_F(FeatureRoutes, zoomToBoxReadsOnlyWholeEpsgCodes) {
    struct Case {
        json request;
        const char* code;  // null: framed
    };
    const json box = json{{"minX", 0}, {"minY", 0}, {"maxX", 10}, {"maxY", 10}};
    auto with = [&](const char* key, json v) {
        json r = box;
        r[key] = std::move(v);
        return r;
    };
    json noMax = box;
    noMax.erase("maxY");
    const Case cases[] = {
        {box, nullptr},
        {with("epsg", 0), nullptr},
        {with("epsg", "3844"), "E_INVALID"},  // a text is no code, nor model coordinates
        {with("epsg", nullptr), "E_INVALID"},
        {with("epsg", true), "E_INVALID"},
        {with("epsg", json::array({3844})), "E_INVALID"},
        {with("epsg", 4326), "E_UNSUPPORTED"},
        {with("epsg", 3844.5), "E_INVALID"},
        {with("epsg", 1e300), "E_UNSUPPORTED"},
        {with("epsg", 4294971140.0), "E_UNSUPPORTED"},  // 2^32 + 3844: no wrapping to 3844
        {with("epsg", std::uint64_t{4294971140}), "E_UNSUPPORTED"},
        {with("epsg", -3844), "E_UNSUPPORTED"},
        {with("epsg", 3844), "E_NOT_READY"},  // no georeference anchor yet
        {with("epsg", 3844.0), "E_NOT_READY"},
        {noMax, "E_INVALID"},
        {with("maxY", nullptr), "E_INVALID"},
        {with("maxY", "10"), "E_INVALID"},
    };
    for (const Case& c : cases) {
        const json r = callJson("zoomToBox", c.request);
        if (!c.code) {
            EXPECT_EQ(true, r["ok"]) << c.request.dump() << " " << r.dump();
        } else {
            EXPECT_EQ(c.code, r["error"]["code"]) << c.request.dump() << " " << r.dump();
        }
    }
}

TEST_F(FeatureRoutes, layerDatesAndApprovalDateAnswerTheServiceErrors) {
    const json bad = callJson("puneDataAprobarii", json{{"data", "2024-02-31"}});
    EXPECT_EQ(false, bad["ok"]) << bad.dump();
    const json dates = callJson("setLayerDates", json{{"schemaLayerId", "ZFPropusa"}, {"dataAprob", nullptr}});
    EXPECT_TRUE(dates.contains("ok")) << dates.dump();
    const json outline = callJson("conturPlanCandidat");
    EXPECT_TRUE(outline.contains("ok")) << outline.dump();
}

}  // namespace
}  // namespace QV::Addon::Ui::RouterTest
