// The map's feature list through the page's road: each feature's official look on request, and the
// list in pages, over a working store pinned to the demo pack.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "addon/svc/ProjectService.hpp"
#include "addon/ui/RouterFixture.hpp"
#include "core/GeometryTestHelpers.hpp"
#include "store/WorkingStore.hpp"

namespace QV::Addon::Ui::RouterTest {
namespace {

class MapRoutes : public RouterFixture {
protected:
    void SetUp() override {
        RouterFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(pinDemoPack());
        syncModel();
    }

    // A feature straight into the working store; its text attributes as given.
    using Texts = std::vector<std::pair<std::string, std::string>>;
    std::string feature(const char* layer, double x, const Texts& texts) {
        Core::Model::AttributeMap a;
        for (const auto& [name, value] : texts) a.set(name, value);
        const Core::Uuid uuid = Core::Uuid::random();
        const auto g = ::QV::Test::Geo::polygon({::QV::Test::Geo::box(x, 0, x + 10, 10)});
        EXPECT_TRUE(app->store().upsertFeature(Core::Model::Feature(uuid, layer, g, a, 1, {})).has_value());
        return uuid.toString();
    }

    json symbolOf(const json& collection, const std::string& uuid) {
        for (const json& f : collection["features"])
            if (f["properties"]["featureUuid"] == uuid) return f.value("symbology", json("absent"));
        ADD_FAILURE() << uuid << " not listed";
        return nullptr;
    }
};

// The colours are those of the graphic standard's table; a zone's housing variant comes from its
// subzone name, an outline zone carries its official pen, the mixed zone has bands and no colour.
TEST_F(MapRoutes, featuresCarryTheirOfficialLookOnRequest) {
    struct Case {
        const char* layer;
        Texts texts;
        const char* key;  // null: no row draws it
        const char* style;
        const char* colour;  // null: none
        bool pen;
    };
    const Case cases[] = {
        {"ZFPropusa", {{"Cod_ZF", "ZF03"}}, "ZF03", "umplere", "#C1A26B", false},
        {"ZFPropusa", {{"Cod_ZF", "ZF11"}, {"Tip_SZF", "Locuințe colective"}}, "ZF11:colective", "umplere", "#FA9E0D", false},
        {"ZFExistenta", {{"Cod_ZF", "ZF07"}}, "ZF07", "contur", "#A40000", true},
        {"ZFPropusa", {{"Cod_ZF", "ZF08"}}, "ZF08", "benzi", nullptr, false},
        {"ZFPropusa", {{"Cod_ZF", "ZF06"}}, "ZF06:rutiera", "umplere", "#4C4C4C", false},
        {"ZFPropusa", {{"Cod_ZF", "nimic"}}, nullptr, nullptr, nullptr, false},
        {"PlanSpatial", {{"Denumire", "PUZ"}}, nullptr, nullptr, nullptr, false},
        {"LimitaIntravilanPropusa", {}, "limite/limita-teritoriului-intravilan-propus", "linie:intrerupta", "#A40000", true},
    };
    std::vector<std::string> uuids;
    double x = 0;
    for (const Case& c : cases) uuids.push_back(feature(c.layer, x += 20, c.texts));

    const json plain = callJson("mapFeatures");
    ASSERT_EQ(true, plain["ok"]) << plain.dump();
    ASSERT_EQ(std::size(cases), plain["data"]["features"].size());
    EXPECT_FALSE(plain["data"].contains("total"));
    for (const json& f : plain["data"]["features"]) EXPECT_FALSE(f.contains("symbology")) << "only when asked";

    const json styled = callJson("mapFeatures", json{{"symbology", true}});
    ASSERT_EQ(true, styled["ok"]) << styled.dump();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const json s = symbolOf(styled["data"], uuids[i]);
        SCOPED_TRACE(std::string(c.layer) + " " + s.dump());
        if (!c.key) {
            EXPECT_TRUE(s.is_null());
            continue;
        }
        ASSERT_TRUE(s.is_object());
        EXPECT_EQ(c.key, s["cheie"]);
        EXPECT_EQ(c.style, s["stil"]);
        if (c.colour) EXPECT_EQ(c.colour, s["culoare"]);
        else EXPECT_TRUE(s["culoare"].is_null());
        EXPECT_EQ(c.pen, s["creion"].get<int>() > 0);
        EXPECT_EQ(c.pen, s["culoareCreion"].is_string());
    }
    // The proposed limit's dashes, in line-type units.
    EXPECT_EQ(json::parse("[[2.0,1.0]]"), symbolOf(styled["data"], uuids.back())["liniute"]);
    EXPECT_EQ(json::array(), symbolOf(styled["data"], uuids[0])["liniute"]);
}

TEST_F(MapRoutes, theListComesInPages) {
    for (int i = 0; i < 5; ++i) (void)feature("ZFPropusa", 20.0 * i, {{"Cod_ZF", "ZF03"}});
    const json all = callJson("mapFeatures")["data"]["features"];
    ASSERT_EQ(5u, all.size());
    struct Case {
        json request;
        std::size_t offset;
        std::size_t count;
    };
    const Case cases[] = {
        {json{{"offset", 1}, {"limit", 2}}, 1, 2},
        {json{{"offset", 4}, {"limit", 2}}, 4, 1},
        {json{{"offset", 9}}, 5, 0},
        {json{{"limit", 0}}, 0, 5},
        {json{{"limit", 3}, {"symbology", false}}, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request.dump());
        const json r = callJson("mapFeatures", c.request);
        ASSERT_EQ(true, r["ok"]) << r.dump();
        EXPECT_EQ(5u, r["data"]["total"]);
        EXPECT_EQ(c.offset, r["data"]["offset"]);
        ASSERT_EQ(c.count, r["data"]["features"].size());
        for (std::size_t i = 0; i < c.count; ++i) EXPECT_EQ(all[c.offset + i], r["data"]["features"][i]);
    }
    for (const json& bad : {json{{"symbology", "da"}}, json{{"offset", -1}}, json{{"limit", 1.5}}, json{{"limit", "2"}}}) {
        const json r = callJson("mapFeatures", bad);
        EXPECT_EQ("E_INVALID", r["error"]["code"]) << bad.dump();
    }
    // A request that is no object reads as no request, as it always has.
    EXPECT_EQ(5u, json::parse(call("mapFeatures", "[]"))["data"]["features"].size());
}

}  // namespace
}  // namespace QV::Addon::Ui::RouterTest
