// The zone geometry operations on the endpoint bus: the request reader's table, the selection
// summary, and a combine previewed (checked against shapely) and applied.

#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "addon/ui/RouterFixture.hpp"
#include "addon/ui/RuteGeometrie.hpp"
#include "support/CrossCheck.hpp"
#include "support/TestSupport.hpp"

namespace QV::Addon::Ui::RouterTest {
namespace {

constexpr const char* kUuid = "0b9e6a52-6a4e-4d0e-9a51-3c2f6f0d7e11";

TEST(GeomOpRequest, readsKindFeaturesAndGeometriesStrictlyAndTheRestLeniently) {
    const std::string kindMessage =
        "kind must be one of combine/combineToNew/splitByLine/subtractCorridor/corridorFromAxis/bandFromArea";
    struct Case {
        json request;
        const char* error;  // null: read
    };
    const json line = json{{"type", "LineString"}, {"coordinates", {{0, 0}, {1, 1}}}};
    const Case cases[] = {
        {{{"kind", "extendToLine"}}, nullptr},
        {{{"kind", "combine"}, {"features", json::array()}}, nullptr},
        {json::object(), kindMessage.c_str()},
        {{{"kind", nullptr}}, kindMessage.c_str()},
        {{{"kind", 0}}, kindMessage.c_str()},
        {{{"kind", "Combine"}}, kindMessage.c_str()},
        {{{"kind", "combine"}, {"features", {kUuid, 5}}}, "features must be an array of UUIDs"},
        {{{"kind", "combine"}, {"features", {"ok", 5}}}, "features carries an invalid UUID"},
        {{{"kind", "combine"}, {"features", {"0B9E6A52-6A4E-4D0E-9A51-3C2F6F0D7E11"}}}, "features carries an invalid UUID"},
        {{{"kind", "combine"}, {"features", "x"}}, "features must be an array of UUIDs"},
        {{{"kind", "combine"}, {"features", nullptr}}, "features must be an array of UUIDs"},
        {{{"kind", "splitByLine"}, {"geometries", json::object()}}, "geometries must be an array of GeoJSON geometries"},
        {{{"kind", "splitByLine"}, {"geometries", nullptr}}, "geometries must be an array of GeoJSON geometries"},
        {{{"kind", "splitByLine"}, {"geometries", {line}}}, nullptr},
    };
    for (const Case& c : cases) {
        auto r = parseGeomOpRequest(c.request);
        if (!c.error) {
            EXPECT_TRUE(r.has_value()) << c.request.dump() << " " << (r ? "" : r.error().message);
            continue;
        }
        ASSERT_FALSE(r.has_value()) << c.request.dump();
        EXPECT_EQ(c.error, r.error().message) << c.request.dump();
        EXPECT_EQ(Core::ErrorCode::Invalid, r.error().code);
        EXPECT_EQ("JsBridgeRouter::parseGeomOpRequest", r.error().where);
    }
    auto w = parseGeomOpRequest(json{{"kind", "bandFromArea"}, {"widthMeters", "12"}, {"singleSided", 1}});
    ASSERT_TRUE(w.has_value());
    EXPECT_EQ(0.0, w->widthMeters);
    EXPECT_FALSE(w->singleSided);
    w = parseGeomOpRequest(json{{"kind", "bandFromArea"}, {"widthMeters", 12}, {"singleSided", true},
                                {"targetLayer", "ZFPropusa"}, {"prefill", {{"Cod_ZF", "ZF01"}}}});
    ASSERT_TRUE(w.has_value());
    EXPECT_EQ(12.0, w->widthMeters);
    EXPECT_TRUE(w->singleSided);
    EXPECT_EQ("ZFPropusa", w->targetLayer);
    EXPECT_NE(nullptr, w->prefill.find("Cod_ZF"));
    EXPECT_EQ(static_cast<std::int32_t>(Core::Zone::Operatie::extendToLine),
              parseGeomOpRequest(json{{"kind", "extendToLine"}})->kind);
}

class GeometryRoutes : public RouterFixture {
protected:
    Core::Uuid a = Core::Uuid::random();
    Core::Uuid b = Core::Uuid::random();

    void SetUp() override {
        RouterFixture::SetUp();
        const std::int32_t zf = ownLayer("ZFPropusa");
        (void)zone(zf, rect(0, 0, 10, 10), a, "ZFPropusa", "ZF01");
        (void)zone(zf, rect(10, 0, 20, 7.5), b, "ZFPropusa", "ZF01");
        syncModel();
    }
};

TEST_F(GeometryRoutes, anEmptySelectionOffersNoOperands) {
    EXPECT_EQ(R"({"data":{"counts":{"context":0,"lines":0,"other":0,"polylines":0,"zones":0},"operands":[]},"ok":true})",
              call("getSelectionSummary"));
}

TEST_F(GeometryRoutes, previewOfACombineHasShapelysUnionArea) {
    const json request = json{{"kind", "combine"}, {"features", {a.toString(), b.toString()}}};
    const std::size_t steps = host.undo().history().size();
    const std::string text = call("geomPreview", request.dump());
    const json reply = json::parse(text);
    ASSERT_EQ(true, reply["ok"]) << text;
    EXPECT_EQ(steps, host.undo().history().size()) << "a preview changes nothing";
    ASSERT_EQ(1u, reply["data"]["items"].size());
    const json& item = reply["data"]["items"][0];
    EXPECT_EQ(true, item["keepsIdentity"]);

    QV_NEEDS(::QV::Test::missingPython("shapely"));
    QV::Test::TempDir dir;
    QV::Test::writeFile(dir / "reply.json", text);
    QV::Test::writeFile(dir / "area.py", R"PY(
import json, sys
from shapely.geometry import shape, box
from shapely.ops import unary_union
item = json.load(open(sys.argv[1]))["data"]["items"][0]
union = unary_union([box(0, 0, 10, 10), box(10, 0, 20, 7.5)])
print(repr(shape(item["geometry"]).area), repr(union.area), repr(item["areaM2"]))
)PY");
    std::string out;
    ASSERT_EQ(0, QV::Test::runCommand(QV::Test::systemPython() + " '" + (dir / "area.py").string() + "' '" +
                                          (dir / "reply.json").string() + "'",
                                      &out));
    double fromGeometry = 0, expected = 0, reported = 0;
    std::istringstream in(out);
    in >> fromGeometry >> expected >> reported;
    EXPECT_NEAR(expected, fromGeometry, 1e-6) << out;
    EXPECT_NEAR(expected, reported, 1e-6) << out;
}

TEST_F(GeometryRoutes, applyAnswersTheIdentityWhetherItWorkedOrNot) {
    const json bad = callJson("geomApply", json{{"kind", "combine"}, {"features", {kUuid}}});
    EXPECT_EQ(false, bad["ok"]);
    EXPECT_EQ(1, bad["data"]["schemaVersion"]);
    const json refused = callJson("geomApply", json{{"kind", "nu"}});
    EXPECT_EQ("E_INVALID", refused["error"]["code"]);
    EXPECT_EQ("JsBridgeRouter::parseGeomOpRequest", refused["error"]["where"]);
    EXPECT_EQ(1, refused["data"]["schemaVersion"]);

    const json ok = callJson("geomApply", json{{"kind", "combine"}, {"features", {a.toString(), b.toString()}}});
    ASSERT_EQ(true, ok["ok"]) << ok.dump();
    EXPECT_EQ(a.toString(), ok["data"]["survivorUuid"]);
    EXPECT_EQ(json::array(), ok["data"]["createdFeatures"]);
    EXPECT_EQ(1u, ok["data"]["removedElements"]);
    EXPECT_EQ(false, ok["data"]["regulationCreated"]);
    EXPECT_EQ(1, ok["data"]["schemaVersion"]);
}

}  // namespace
}  // namespace QV::Addon::Ui::RouterTest
