// The feature lookup and the own-change reports every operation shares.

#include <gtest/gtest.h>

#include "addon/features/FeatureServiceFixture.hpp"

namespace QV::Addon::Svc::FeatureTest {
namespace {

class FeatureFrame : public FeatureServiceTest {};

TEST_F(FeatureFrame, onlyOwnLayersCarryAFeature) {
    const auto f = Core::Uuid::random();
    make("parcele", rect(0, 0, 10, 10), identity("ZFPropusa", f), {}, true);
    AcBridge::ElementSpec foreign;
    foreign.schemaLayer = "ZFPropusa";
    foreign.layerName = "Planuri vechi";
    foreign.geometry = rect(20, 0, 30, 10);
    foreign.userData = identity("ZFPropusa", f);
    ASSERT_TRUE(acHost.runUndoable("setup", [&]() -> Core::Status {
        auto r = elements.create(foreign);
        if (!r) return std::unexpected(r.error());
        return {};
    }));
    auto r = service.selectFeature(f);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().code, Core::ErrorCode::NotFound);
    EXPECT_EQ(r.error().message, "no classified element carries featureUuid " + f.toString());
    EXPECT_EQ(r.error().where, "FeatureService::selectFeature");

    const auto own = zone("ZFPropusa", f, "ZF05", rect(40, 0, 50, 10));
    ASSERT_TRUE(service.selectFeature(f));
    EXPECT_EQ(*acHost.currentSelection(), std::vector<AcGuid>{own});
}

TEST_F(FeatureFrame, reportChangedSendsEachElementWithCauseFive) {
    const AcGuid a{{1}}, b{{2}};
    service.reportChanged({a, b, a});
    EXPECT_EQ(reported, (std::vector<std::pair<AcGuid, ElementEventCause>>{{a, ElementEventCause::PropertyValueChanged},
                                                                           {b, ElementEventCause::PropertyValueChanged},
                                                                           {a, ElementEventCause::PropertyValueChanged}}));
}

TEST_F(FeatureFrame, aFailedStepReportsNothing) {
    const auto f = Core::Uuid::random();
    const auto z = zone("ZFPropusa", f, "L1");
    host.test().failNth("undo.run", 1, Host::kErrGeneral);
    auto r = service.setZoneCode(f, "ZF05");
    ASSERT_FALSE(r);
    EXPECT_TRUE(reported.empty());
    EXPECT_EQ(text(read(z).attributes, "zone:roomNoStr"), "L1");
}

}  // namespace
}  // namespace QV::Addon::Svc::FeatureTest
