// "getBilantTeritorial" on the page's road, and the application's after-run hook that keeps the
// balance current: balance first, then the coverage analysis.

#include "addon/ui/RouterFixture.hpp"

#include "addon/export/BilantPastrat.hpp"
#include "addon/features/ValidationService.hpp"
#include "addon/svc/ProjectService.hpp"
#include "rules/RulePack.hpp"
#include "store/ProjectRecords.hpp"
#include "store/ReadSnapshot.hpp"
#include "store/WorkingStore.hpp"

namespace QV::Addon::Ui::RouterTest {
namespace {

using Core::Geom::Geometry;

class RuteBilantTest : public RouterFixture {};

TEST_F(RuteBilantTest, answersTheBalanceAndTheKeptOneOnlyForUltimulTrue) {
    const json inchis = callJson("getBilantTeritorial");
    EXPECT_EQ(inchis, json({{"ok", false}, {"error", {{"code", "E_NOT_READY"}, {"message", "no working store open"}}}}));

    Core::Model::ProjectPins pins;
    pins.projectGuid = Core::Uuid::random();
    ASSERT_TRUE(app->project().savePins(pins).has_value());
    ASSERT_TRUE(app->sync().openStores());
    Core::Model::AttributeMap a;
    a.set("Cod_ZF", std::string("L1"));
    ASSERT_TRUE(app->store().upsertFeature(Core::Model::Feature(
        Core::Uuid::random(), "ZFPropusa",
        Geometry::fromRings({{{0, 0}, {20, 0}, {20, 10}, {0, 10}, {0, 0}}}), a, 1, {})));
    std::uint64_t cursor = 0;
    {
        auto s = Store::openSnapshot(app->store());
        cursor = static_cast<std::uint64_t>(*s.generationSum());
    }

    const json r = callJson("getBilantTeritorial");
    ASSERT_TRUE(r["ok"].get<bool>()) << r.dump();
    EXPECT_EQ(r["data"]["total"]["propus"], "200");
    EXPECT_EQ(r["data"]["cursor"], cursor);

    // A background run hands the application's hook its own cursor: the balance is refreshed
    // first, the coverage analysis second, each timed.
    // The pins name no pack, so requests look for a balance of no plan type: the run's pack
    // carries a plan type without a name to match it.
    auto runPack = std::make_shared<Rules::RulePack>();
    runPack->planType = static_cast<Rules::PlanType>(-1);
    Rules::RulePackPtr pack = runPack;
    {
        auto s = Store::openSnapshot(app->store());
        const auto durate = app->validation().afterRunHook(s, pack, pins.projectGuid, 424242);
        ASSERT_EQ(durate.size(), 2u);
        EXPECT_EQ(durate[0].first, "bilant");
        EXPECT_EQ(durate[1].first, "acoperire");
    }
    struct Caz {
        json cerere;
        std::uint64_t cursor;
    };
    const std::vector<Caz> cazuri = {
        {json{{"ultimul", true}}, 424242},
        {json{{"ultimul", "true"}}, cursor},
        {json{{"ultimul", 1}}, cursor},
        {json::object(), cursor},
    };
    for (const auto& c : cazuri) {
        const json raspuns = callJson("getBilantTeritorial", c.cerere);
        ASSERT_TRUE(raspuns["ok"].get<bool>()) << raspuns.dump();
        EXPECT_EQ(raspuns["data"]["cursor"], c.cursor) << c.cerere.dump();
    }
}

}  // namespace
}  // namespace QV::Addon::Ui::RouterTest
