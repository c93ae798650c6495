// Selected elements sorted into features, zones, lines and context, against the stand-in host.

#include <gtest/gtest.h>

#include "addon/features/FeatureServiceFixture.hpp"

namespace QV::Addon::Svc::FeatureTest {
namespace {

class FeatureSelection : public FeatureServiceTest {};

TEST_F(FeatureSelection, listingCountsWhatItLeavesOut) {
    const auto f = Core::Uuid::random();
    const auto a = zone("ZFPropusa", f, "ZF05");
    const auto b = zone("ZFPropusa", f, "ZF05", rect(20, 0, 30, 10));
    const auto plain = make("ZFPropusa", rect(40, 0, 50, 10), std::nullopt);
    const auto w = wall();
    const auto p1 = make("parcele", rect(60, 0, 70, 10), std::nullopt, attrs({{"zone:roomNoStr", "123/4"}}), true);
    const auto p2 = make("parcele", rect(80, 0, 90, 10), std::nullopt, attrs({{"zone:roomNoStr", "99"}}), true);
    const auto classifiedContext = make("drumuri", Geometry::fromLine({{0, 0}, {1, 1}}),
                                        identity("CaiComunicatie", Core::Uuid::random()), {}, true);
    const std::vector<AcGuid> all{a, b, plain, w, p1, p2, classifiedContext};

    FeatureService::SelectionCounts counts;
    auto listed = service.zoneCodesByElement(all, &counts, false);
    EXPECT_EQ(listed, (std::vector<FeatureService::SelectedFeature>{{f, "ZFPropusa", a}, {f, "ZFPropusa", b}}));
    EXPECT_EQ(counts, (FeatureService::SelectionCounts{7, 3, 1, 1, 2, "123/4", "parcele"}));

    FeatureService::SelectionCounts withContext;
    listed = service.zoneCodesByElement(all, &withContext, true);
    EXPECT_EQ(listed.size(), 3u);
    EXPECT_EQ(withContext, (FeatureService::SelectionCounts{7, 0, 3, 1, 0, "", ""}));

    FeatureService::SelectionCounts empty;
    EXPECT_TRUE(service.zoneCodesByElement({}, &empty, false).empty());
    EXPECT_EQ(empty.selectedTotal, 0u);
}

TEST_F(FeatureSelection, shapesListEachZoneOnceAndKeepLineGeometry) {
    const auto f = Core::Uuid::random();
    const auto a = zone("ZFPropusa", f, "L1a");
    const auto b = zone("ZFPropusa", f, "L1a", rect(20, 0, 30, 10));
    const auto zrs = Core::Uuid::random();
    const auto zr = zone("ZonaReglementareSuplimentara", zrs, "ZRS01", rect(40, 0, 50, 10));
    const auto road = Core::Uuid::random();
    const auto line = make("CaiComunicatie", Geometry::fromLine({{0, 0}, {5, 0}}), identity("CaiComunicatie", road));
    const auto loose = make("CaiComunicatie", Geometry::fromLine({{0, 1}, {5, 1}}), std::nullopt);
    const auto context = make("parcele", rect(60, 0, 70, 10), std::nullopt, {}, true);
    const auto w = wall();
    const auto looseSurface = make("ZFPropusa", rect(80, 0, 90, 10), std::nullopt);

    auto shapes = service.selectionZones({a, b, zr, line, loose, context, w, looseSurface});
    ASSERT_EQ(shapes.size(), 7u);
    EXPECT_EQ(shapes[0].kind, 0);
    EXPECT_EQ(shapes[0].featureUuid, f);
    EXPECT_EQ(shapes[0].code, "L1a");
    EXPECT_EQ(shapes[1].kind, 0);
    EXPECT_EQ(shapes[1].featureUuid, zrs);
    EXPECT_EQ(shapes[2].kind, 1);
    EXPECT_EQ(shapes[2].featureUuid, road);
    EXPECT_EQ(shapes[2].geometry.kind(), Core::Geom::Kind::LineString);
    EXPECT_EQ(shapes[3].kind, 3);
    EXPECT_EQ(shapes[3].featureUuid, Core::Uuid());
    EXPECT_EQ(shapes[4].kind, 2);
    EXPECT_EQ(shapes[4].layer, "parcele");
    EXPECT_EQ(shapes[5].kind, 4);
    EXPECT_EQ(shapes[6].kind, 4);
    EXPECT_TRUE(shapes[6].geometry.isEmpty());
}

}  // namespace
}  // namespace QV::Addon::Svc::FeatureTest
