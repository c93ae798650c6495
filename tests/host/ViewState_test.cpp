#include "api/ViewState.hpp"

#include "HostFixture.hpp"

namespace QV::Host {
namespace {

using TestHelpers::HostTest;

class ViewStateTest : public HostTest {};

TEST_F(ViewStateTest, layerCombinationGivesEveryLayerItsStoredFlags) {
    const std::int32_t locked = makeLayer("blocat");
    const std::int32_t absent = makeLayer("lipsa");
    Attribute combination;
    combination.type = AttributeType::LayerCombination;
    combination.name = "Proba";
    combination.body = LayerCombinationData{{{1, {}}, {locked, {kLayerLocked, 1}}}};
    ASSERT_EQ(kOk, step([&] { return host.attributes().create(combination); }));

    ASSERT_EQ(kOk, host.viewState().applyLayerCombination(combination.index));
    EXPECT_EQ(combination.index, *host.viewState().currentLayerCombination());
    EXPECT_EQ(0, host.attributes().get(AttributeType::Layer, 1)->flags);
    EXPECT_EQ(kLayerLocked, host.attributes().get(AttributeType::Layer, locked)->flags);
    EXPECT_EQ(kLayerHidden, host.attributes().get(AttributeType::Layer, absent)->flags);   // not stored: hidden
    EXPECT_EQ(kErrBadIndex, host.viewState().applyLayerCombination(999));
    EXPECT_EQ(kErrBadIndex, host.viewState().applyLayerCombination(0));
}

TEST_F(ViewStateTest, viewSettingsRefuseWhatTheHostDoesNotKnow) {
    const auto filters = *host.viewState().renovationFilters();
    ASSERT_EQ(4u, filters.size());
    EXPECT_EQ(filters[0].guid, *host.viewState().activeRenovationFilter());
    EXPECT_EQ(kErrNoSuchObject, host.viewState().setActiveRenovationFilter(Guid{}));
    EXPECT_EQ(kErrNoSuchObject, host.viewState().renovationFilterName(Guid::random()).error());
    auto added = host.viewState().addRenovationFilter("05 Propus");
    ASSERT_TRUE(added.has_value());
    EXPECT_EQ(kOk, host.viewState().setActiveRenovationFilter(*added));
    EXPECT_EQ(kErrNameUsed, host.viewState().addRenovationFilter("05 Propus").error());

    EXPECT_EQ(kErrBadValue, host.viewState().setStructureDisplay(4));
    EXPECT_EQ(kErrBadValue, host.viewState().setStructureDisplay(-1));
    EXPECT_EQ(kOk, host.viewState().setStructureDisplay(3));
    EXPECT_EQ(3, *host.viewState().structureDisplay());

    EXPECT_EQ(kErrBadName, host.viewState().setCurrentStyle3D("Nou"));
    EXPECT_EQ(kOk, host.viewState().addStyle3D("Nou"));
    EXPECT_EQ(kOk, host.viewState().setCurrentStyle3D("Nou"));
    EXPECT_EQ("Nou", host.viewState().styles3D()->current);

    EXPECT_TRUE(host.viewState().navigatorRoot(NavigatorMap::Views, 0)->isNil());
    EXPECT_EQ(kErrBadIndex, host.viewState().navigatorRoot(NavigatorMap::Views, 1).error());
}

TEST_F(ViewStateTest, model3DPolygonsCarryTheirMaterials) {
    Attribute surface;
    surface.type = AttributeType::Surface;
    surface.name = "Beton";
    surface.body = defaultAttributeBody(AttributeType::Surface);
    ASSERT_EQ(kOk, step([&] { return host.attributes().create(surface); }));
    const Guid zone = makeZone();   // 4 sides, top and bottom
    EXPECT_EQ(1, *host.model3D().bodyCount(zone));
    EXPECT_EQ(std::vector<std::int32_t>(6, 0), *host.model3D().polygonMaterials(zone, 1));
    host.model3D().paintPolygons(zone, {surface.index, 0, surface.index});
    EXPECT_EQ((std::vector<std::int32_t>{surface.index, 0, surface.index, 0, 0, 0}),
              *host.model3D().polygonMaterials(zone, 1));
    host.model3D().paintPolygons(zone, {});
    EXPECT_EQ(std::vector<std::int32_t>(6, 0), *host.model3D().polygonMaterials(zone, 1));
    EXPECT_EQ(kErrBadIndex, host.model3D().polygonMaterials(zone, 2).error());
    EXPECT_EQ(kErrNoSuchElement, host.model3D().bodyCount(Guid::random()).error());

    EXPECT_EQ("Beton", host.model3D().material(surface.index)->name);
    EXPECT_EQ(surface.index, host.model3D().material(surface.index)->surface);
    EXPECT_EQ(0, host.model3D().material(0)->surface);
    EXPECT_EQ(kErrBadIndex, host.model3D().material(9999).error());
}

}  // namespace
}  // namespace QV::Host
