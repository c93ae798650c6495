// Feature geometry, anchors, relations, the plan as GeoJSON, selection and zoom.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "addon/features/FeatureServiceFixture.hpp"
#include "store/RelationRepo.hpp"

namespace QV::Addon::Svc::FeatureTest {
namespace {

using Core::ErrorCode;
using Core::Geom::Kind;

class FeatureGeometry : public FeatureServiceTest {
protected:
    void anchorAt(double east, double north, double rotation = 0) {
        ASSERT_TRUE(geo.writeGeoReference(AcBridge::GeoAnchor{east, north, rotation, "", 3844}));
        ASSERT_TRUE(geo.refresh());
    }
};

TEST_F(FeatureGeometry, anchorsAndWorldGeometryOfSurfacesAndLines) {
    anchorAt(500000, 300000);
    const auto zoneFeature = Core::Uuid::random();
    zone("ZFPropusa", zoneFeature, "ZF05", rect(0, 0, 10, 10));
    zone("ZFPropusa", zoneFeature, "ZF05", rect(20, 0, 30, 10));
    const auto single = Core::Uuid::random();
    zone("ZFPropusa", single, "ZF05", rect(40, 0, 50, 4));
    const auto road = Core::Uuid::random();
    make("CaiComunicatie", Geometry::fromLine({{0, 50}, {10, 50}}), identity("CaiComunicatie", road));

    auto anchor = service.featureAnchorPointWorld(single);
    ASSERT_TRUE(anchor) << anchor.error().message;
    EXPECT_GT(anchor->x, 500040);
    EXPECT_LT(anchor->x, 500050);
    EXPECT_GT(anchor->y, 300000);
    EXPECT_LT(anchor->y, 300004);

    auto onLine = service.featureAnchorPointWorld(road);
    ASSERT_TRUE(onLine);
    EXPECT_DOUBLE_EQ(onLine->y, 300050);

    auto two = service.featureGeometryWorld(zoneFeature);
    ASSERT_TRUE(two);
    EXPECT_EQ(two->kind(), Kind::MultiPolygon);
    ASSERT_EQ(two->parts().size(), 2u);
    EXPECT_NEAR(Core::Geom::area(*two), 200, 1e-6);
    EXPECT_NEAR(two->bounds().minX, 500000, 1e-6);
    auto one = service.featureGeometryWorld(single);
    ASSERT_TRUE(one);
    EXPECT_EQ(one->kind(), Kind::Polygon);

    auto notSurface = service.featureGeometryWorld(road);
    ASSERT_FALSE(notSurface);
    EXPECT_EQ(notSurface.error().code, ErrorCode::Invalid);
    EXPECT_EQ(notSurface.error().message, "feature " + road.toString() + " is not a surface");

    const auto missing = Core::Uuid::random();
    for (auto r : {service.featureAnchorPointWorld(missing).error(), service.featureGeometryWorld(missing).error(),
                   service.selectFeature(missing).error(), service.zoomTo(missing, 1).error()}) {
        EXPECT_EQ(r.code, ErrorCode::NotFound);
        EXPECT_EQ(r.message, "no classified element carries featureUuid " + missing.toString());
    }
    auto empty = FeatureService::anchorPointOf(Geometry(Kind::Polygon, {}), "FeatureService::x");
    ASSERT_FALSE(empty);
    EXPECT_EQ(empty.error().message, "feature has no geometry to anchor on");
    EXPECT_EQ(empty.error().where, "FeatureService::x");
}

TEST_F(FeatureGeometry, elementGeometryNeedsTheCanonicalGuid) {
    const auto z = make("ZFPropusa", rect(0, 0, 3, 3), std::nullopt);
    auto g = service.readElementGeometry(AcBridge::TextDinGuid(z));
    ASSERT_TRUE(g);
    EXPECT_NEAR(Core::Geom::area(*g), 9, 1e-9);
    std::string upper = AcBridge::TextDinGuid(z);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    auto bad = service.readElementGeometry(upper);
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().code, ErrorCode::Parse);
    EXPECT_EQ(bad.error().message, "not a canonical GUID: " + upper);
}

TEST_F(FeatureGeometry, relationsAreLabelledFromThePeerRows) {
    auto none = service.getRelations(Core::Uuid::random());
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error().code, ErrorCode::State);
    EXPECT_EQ(none.error().message, "working store not open");

    const auto zoneId = Core::Uuid::random(), rlu = Core::Uuid::random(), named = Core::Uuid::random(),
               bare = Core::Uuid::random(), road = Core::Uuid::random(), lonely = Core::Uuid::random();
    storeRow(zoneId, "ZFPropusa", attrs({{"Cod_ZF", "ZF05"}}));
    storeRow(rlu, "RegulamentLocalUrbanism", attrs({{"Cod_ZF_ZRS", "L1"}}), Geometry(Kind::Polygon, {}));
    storeRow(named, "ZFPropusa", attrs({{"Cod_ZF", std::int64_t{7}}, {"Denumire", "Parc"}}));
    storeRow(bare, "ZFExistenta", attrs({{"Cod_ZF", ""}}));
    storeRow(road, "CaiComunicatie", attrs({{"Denumire", "DN1"}}));
    auto* db = store.connection();
    for (const auto& r : {Store::Relation{"rlu_of_zone", rlu, zoneId, false, ""}, Store::Relation{"x", zoneId, named, true, ""},
                          Store::Relation{"x", zoneId, bare, true, ""}, Store::Relation{"x", zoneId, road, true, ""}})
        ASSERT_TRUE(Store::RelationRepo::insert(*db, r));

    auto views = service.getRelations(zoneId);
    ASSERT_TRUE(views) << views.error().message;
    ASSERT_EQ(views->size(), 4u);
    const auto& v = *views;
    EXPECT_EQ(v[0].direction, "out");
    EXPECT_EQ(v[0].label, "Parc");
    EXPECT_TRUE(v[0].selectable);
    EXPECT_EQ(v[1].label, "ZFExistenta " + bare.toString().substr(0, 8));
    EXPECT_EQ(v[2].layer, "");
    EXPECT_EQ(v[2].label, road.toString().substr(0, 8));
    EXPECT_FALSE(v[2].selectable);
    EXPECT_EQ(v[2].attrs, nullptr);
    EXPECT_EQ(v[3].direction, "in");
    EXPECT_EQ(v[3].kind, "rlu_of_zone");
    EXPECT_EQ(v[3].label, "L1");
    EXPECT_FALSE(v[3].selectable);

    auto empty = service.getRelations(lonely);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());
}

TEST_F(FeatureGeometry, planAsGeoJsonFollowsTheTemplateLayers) {
    auto none = service.featuresGeoJson();
    ASSERT_TRUE(none);
    EXPECT_EQ(none->dump(), R"({"crs":"EPSG:3844","features":[],"type":"FeatureCollection"})");

    const auto z = Core::Uuid::random();
    storeRow(z, "ZFPropusa", attrs({{"layer", "altceva"}, {"Cod_ZF", "ZF05"}}), rect(0, 0, 2, 2));
    storeRow(Core::Uuid::random(), "RegulamentLocalUrbanism", attrs({{"Cod_ZF_ZRS", "L1"}}), Geometry(Kind::Polygon, {}));
    auto withoutTemplate = service.featuresGeoJson();
    ASSERT_TRUE(withoutTemplate);
    EXPECT_TRUE((*withoutTemplate)["features"].empty());

    loadTemplate();
    auto answer = service.featuresGeoJson();
    ASSERT_TRUE(answer);
    ASSERT_EQ((*answer)["features"].size(), 1u);
    const auto& f = (*answer)["features"][0];
    EXPECT_EQ(f["properties"]["layer"], "ZFPropusa");
    EXPECT_EQ(f["properties"]["featureUuid"], z.toString());
    EXPECT_EQ(f["properties"]["Cod_ZF"], "ZF05");
    EXPECT_EQ(f["geometry"]["type"], "Polygon");

    // A row without a readable geometry is listed with a null geometry, not written as a shape.
    const auto bare = Core::Uuid::random();
    storeRow(bare, "ZFExistenta", attrs({{"Cod_ZF", "ZF01"}}), Geometry(Kind::Polygon, {}));
    answer = service.featuresGeoJson();
    ASSERT_TRUE(answer);
    ASSERT_EQ((*answer)["features"].size(), 2u);
    // Template layers in their order: "ZFExistenta" before "ZFPropusa".
    EXPECT_EQ((*answer)["features"][0]["properties"]["featureUuid"], bare.toString());
    EXPECT_TRUE((*answer)["features"][0]["geometry"].is_null());
}

TEST_F(FeatureGeometry, selectAndZoomFrameTheFeature) {
    const auto f = Core::Uuid::random();
    const auto a = zone("ZFPropusa", f, "ZF05", rect(0, 0, 10, 4));
    const auto big = Core::Uuid::random();
    zone("ZFPropusa", big, "ZF05", rect(100, 0, 200, 40));
    const auto b = zone("ZFPropusa", Core::Uuid::random(), "ZF05", rect(300, 0, 310, 4));
    select({b});
    ASSERT_TRUE(service.selectFeature(f));
    EXPECT_EQ(*acHost.currentSelection(), std::vector<AcGuid>{a});

    struct Case {
        Core::Uuid feature;
        double fraction;
        Dreptunghi expected;
    } cases[] = {
        {f, 1, {0, 0, 10, 4}},
        {f, 0.5, {-10, -13, 20, 17}},
        {big, 0.5, {50, -20, 250, 60}},
    };
    for (const auto& c : cases) {
        auto r = service.zoomTo(c.feature, c.fraction);
        ASSERT_TRUE(r) << r.error().message;
        EXPECT_EQ(*r, c.expected) << c.fraction;
    }
    host.test().clearCalls();
    for (double bad : {0.0, 1.5, std::numeric_limits<double>::quiet_NaN()}) {
        auto r = service.zoomTo(f, bad);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().message, "zoom fraction must be in (0, 1]");
    }
    EXPECT_TRUE(host.test().calls().empty());

    EXPECT_EQ(service.zoomToModelBox({0, 0, 0, 5}).error().message, "zoom rectangle is empty or not finite");
    EXPECT_EQ(service.zoomToWorldBox({1, 1, 1, 5}).error().message, "zoom rectangle is empty or not finite");
    EXPECT_TRUE(service.zoomToWorldBox({0, 0, 10, 10}));
}

}  // namespace
}  // namespace QV::Addon::Svc::FeatureTest
