// The map's feature list through the page's road: each feature's official look on request, and the
// list in pages, over a working store pinned to the demo pack.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "acbridge/common/FirulPrincipal.hpp"
#include "addon/AdresaPagina.hpp"
#include "addon/Gazda.hpp"
#include "addon/Palete.hpp"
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

// Each page tells the store's change cursor it was read at; a later page asked at that cursor after
// the plan changed answers that the list changed, so a reader never joins pages of two lists (one
// feature missed, another read twice). Read again from the start, the pages make the new list.
TEST_F(MapRoutes, aPlanEditedBetweenTwoPagesIsToldToTheReader) {
    for (int i = 0; i < 5; ++i) (void)feature("ZFPropusa", 20.0 * i, {{"Cod_ZF", "ZF03"}});
    const json first = callJson("mapFeatures", json{{"offset", 0}, {"limit", 2}});
    ASSERT_EQ(true, first["ok"]) << first.dump();
    const json cursor = first["data"]["cursor"];
    ASSERT_TRUE(cursor.is_number_integer()) << first.dump();
    const json second = callJson("mapFeatures", json{{"offset", 2}, {"limit", 2}, {"cursor", cursor}});
    ASSERT_EQ(true, second["ok"]) << second.dump();
    EXPECT_EQ(cursor, second["data"]["cursor"]);

    // A feature comes in between two pages: read on, the pages could repeat one feature and miss
    // another.
    (void)feature("ZFExistenta", -100, {{"Cod_ZF", "ZF01"}});
    const json third = callJson("mapFeatures", json{{"offset", 4}, {"limit", 2}, {"cursor", cursor}});
    EXPECT_EQ("E_LIST_CHANGED", third["error"]["code"]) << third.dump();

    // From the start: the new cursor, and pages that are the whole new list once each.
    const json whole = callJson("mapFeatures")["data"]["features"];
    ASSERT_EQ(6u, whole.size());
    json pages = json::array();
    json at = nullptr;
    for (std::uint64_t offset = 0; offset < 6; offset += 2) {
        json request{{"offset", offset}, {"limit", 2}};
        if (!at.is_null()) request["cursor"] = at;
        const json page = callJson("mapFeatures", request);
        ASSERT_EQ(true, page["ok"]) << page.dump();
        at = page["data"]["cursor"];
        for (const json& f : page["data"]["features"]) pages.push_back(f);
    }
    EXPECT_NE(cursor, at);
    EXPECT_EQ(whole, pages);

    for (const json& bad : {json("1"), json(1.5), json(true), json(nullptr)}) {
        const json r = callJson("mapFeatures", json{{"offset", 2}, {"cursor", bad}});
        EXPECT_EQ("E_INVALID", r["error"]["code"]) << bad.dump();
    }
}

// Pages across the template's layers are, byte for byte, the slices of the whole list, with and
// without symbology; a page past the end is empty and still counts the whole.
TEST_F(MapRoutes, pagesAtTheEdgesAreSlicesOfTheWholeList) {
    const char* layers[] = {"ZFExistenta", "ZFPropusa", "LimitaIntravilanPropusa", "PlanSpatial"};
    const int perLayer[] = {3, 4, 1, 2};
    double x = 0;
    for (int l = 0; l < 4; ++l)
        for (int i = 0; i < perLayer[l]; ++i) (void)feature(layers[l], x += 20, {{"Cod_ZF", "ZF0" + std::to_string(i + 1)}});
    for (const bool symbology : {false, true}) {
        const json whole = callJson("mapFeatures", json{{"symbology", symbology}});
        ASSERT_EQ(true, whole["ok"]) << whole.dump();
        const json& all = whole["data"]["features"];
        ASSERT_EQ(10u, all.size());
        const std::uint64_t cases[][2] = {
            {0, 1}, {0, 3}, {0, 4}, {2, 1}, {2, 2}, {3, 4}, {6, 2}, {7, 1}, {7, 2},
            {8, 2}, {9, 1}, {9, 5}, {0, 10}, {0, 11}, {5, 0}, {10, 1}, {10, 0}, {11, 3},
        };
        for (const auto& [offset, limit] : cases) {
            SCOPED_TRACE(std::to_string(offset) + "+" + std::to_string(limit) + (symbology ? " styled" : ""));
            const json r = callJson("mapFeatures", json{{"offset", offset}, {"limit", limit}, {"symbology", symbology}});
            ASSERT_EQ(true, r["ok"]) << r.dump();
            const std::size_t from = std::min<std::uint64_t>(offset, all.size());
            const std::size_t to = limit == 0 ? all.size() : std::min<std::uint64_t>(from + limit, all.size());
            json expected = whole["data"];
            expected["features"] = json(all.begin() + static_cast<std::ptrdiff_t>(from), all.begin() + static_cast<std::ptrdiff_t>(to));
            expected["total"] = 10;
            expected["offset"] = from;
            ASSERT_TRUE(r["data"]["cursor"].is_number_integer()) << r.dump();
            expected["cursor"] = r["data"]["cursor"];
            EXPECT_EQ(expected.dump(), r["data"].dump());
        }
    }
}

// The main palette open on the map, its page installed beside the add-on, so that the events the
// routes send reach the palette's browser control as the scripts it runs.
class MapFraming : public RouterFixture {
protected:
    ::QV::Test::TempDir addOn;
    Core::Uuid zoneFeature = Core::Uuid::random();
    static constexpr double kEast = 500000, kNorth = 400000;

    void SetUp() override {
        RouterFixture::SetUp();
        std::filesystem::create_directories(addOn.path() / "ui");
        ::QV::Test::writeFile(addOn.path() / "ui" / "index.html", "<!DOCTYPE html><title>t</title>");
        AcBridge::SetAddOnPathSource([dir = addOn.path()] { return std::optional(dir / "libquorvia.so"); });
        Addon::SeteazaGazda(&host);
        AcBridge::RetineFirulPrincipal();
        ASSERT_EQ(Host::kOk, AcBridge::QVPalette::Register());
        AcBridge::QVPalette::OpenAt("#/harta");
        ASSERT_NE(nullptr, AcBridge::QVPalette::Instance());
        ASSERT_EQ("spa", AcBridge::QVPalette::Instance()->PageMode());

        // The survey point at (500000, 400000) and the grid turned a quarter turn: model x runs north.
        Host::GeoLocation g = *host.project().geoLocation();
        g.eastings = kEast;
        g.northings = kNorth;
        g.xAxisAbscissa = 0;
        g.xAxisOrdinate = 1;
        ASSERT_EQ(Host::kOk, host.project().setSurveyPointLock(false));
        ASSERT_EQ(Host::kOk, host.project().setGeoLocation(g));
        (void)zone(ownLayer("ZFPropusa"), rect(0, 0, 10, 4), zoneFeature, "ZFPropusa", "ZF03");
        syncModel();
        ASSERT_TRUE(app->project().refreshGeoRef());
        ASSERT_TRUE(app->project().isGeoreferenced());
    }

    void TearDown() override {
        AcBridge::QVPalette::Unregister();
        AcBridge::QVPalette::SetMountHook({});
        AcBridge::SetAddOnPathSource({});
        Addon::SeteazaGazda(nullptr);
        RouterFixture::TearDown();
    }

    // The payloads of the "zoomToBox" events the palette's page was sent since the last call.
    std::vector<json> framesSent() {
        std::vector<json> frames;
        const std::string head = R"(if(window.QV&&window.QV.emit){window.QV.emit("zoomToBox",)";
        const std::string tail = ");}";
        for (const std::string& s : host.windows().scripts(AcBridge::QVPalette::RefId(), 1)) {
            if (!s.starts_with(head) || !s.ends_with(tail)) continue;
            frames.push_back(json::parse(s.substr(head.size(), s.size() - head.size() - tail.size())));
        }
        (void)host.windows().loadUrl(AcBridge::QVPalette::RefId(), 1, AcBridge::QVPalette::Instance()->CurrentPageUrl());
        return frames;
    }
};

// Framing the plan on a feature or a rectangle tells the page's map the same frame in Stereo 70:
// a model rectangle's corners turned with the grid, a Stereo 70 one as it was asked; a refused
// request sends nothing.
TEST_F(MapFraming, theMapIsToldTheFrameInStereo70) {
    ASSERT_TRUE(framesSent().empty());
    struct Case {
        const char* route;
        json request;
        std::vector<double> frame;  // minX, minY, maxX, maxY; empty: no event
    };
    const Case cases[] = {
        // Model x 0..10, y 0..4 turned a quarter turn: east from -4 to 0, north from 0 to 10.
        {"zoomTo", json{{"featureUuid", zoneFeature.toString()}}, {kEast - 4, kNorth, kEast, kNorth + 10}},
        {"zoomToBox", json{{"minX", 0}, {"minY", 0}, {"maxX", 10}, {"maxY", 4}}, {kEast - 4, kNorth, kEast, kNorth + 10}},
        {"zoomToBox", json{{"minX", 0}, {"minY", 0}, {"maxX", 10}, {"maxY", 4}, {"epsg", 0}}, {kEast - 4, kNorth, kEast, kNorth + 10}},
        {"zoomToBox", json{{"minX", kEast + 1}, {"minY", kNorth + 2}, {"maxX", kEast + 30}, {"maxY", kNorth + 40}, {"epsg", 3844}},
         {kEast + 1, kNorth + 2, kEast + 30, kNorth + 40}},
        {"zoomToBox", json{{"minX", 5}, {"minY", 0}, {"maxX", 5}, {"maxY", 4}}, {}},
        {"zoomToBox", json{{"minX", 0}, {"minY", 0}, {"maxX", 10}, {"maxY", 4}, {"epsg", 4326}}, {}},
        {"zoomTo", json{{"featureUuid", Core::Uuid::random().toString()}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.route) + " " + c.request.dump());
        const json reply = callJson(c.route, c.request);
        EXPECT_EQ(!c.frame.empty(), reply["ok"]) << reply.dump();
        const std::vector<json> frames = framesSent();
        if (c.frame.empty()) {
            EXPECT_TRUE(frames.empty());
            continue;
        }
        ASSERT_EQ(1u, frames.size());
        const json& f = frames.front();
        ASSERT_EQ((std::vector<std::string>{"maxX", "maxY", "minX", "minY"}), [&] {
            std::vector<std::string> keys;
            for (const auto& [k, v] : f.items()) keys.push_back(k);
            return keys;
        }());
        EXPECT_NEAR(c.frame[0], f["minX"].get<double>(), 1e-6);
        EXPECT_NEAR(c.frame[1], f["minY"].get<double>(), 1e-6);
        EXPECT_NEAR(c.frame[2], f["maxX"].get<double>(), 1e-6);
        EXPECT_NEAR(c.frame[3], f["maxY"].get<double>(), 1e-6);
    }
}

}  // namespace
}  // namespace QV::Addon::Ui::RouterTest
