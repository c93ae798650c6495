// The coverage routes and the coordinate inventory over an application on the stand-in host:
// the checks of a repair request, the kept analysis asked for by the palette, and the inventory's
// own replies.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include <nlohmann/json.hpp>

#include "addon/coverage/AcoperireService.hpp"
#include "addon/features/ValidationService.hpp"
#include "addon/svc/ProjectService.hpp"
#include "addon/ui/RouterFixture.hpp"
#include "core/GeometryTestHelpers.hpp"
#include "rules/RulePack.hpp"
#include "store/ReadSnapshot.hpp"
#include "store/WorkingStore.hpp"

namespace QV::Addon::Ui::RouterTest {
namespace {

using CoverageRoutes = RouterFixture;

TEST_F(CoverageRoutes, repairRequestsNeedACommandAndAWholeNonNegativeCursor) {
    const std::string invalid = "reparaAcoperirea: comanda and a non-negative cursor are required";
    for (const char* argument : {R"({})", R"({"comanda":"acoperire:ZFPropusa:0:bucla"})",
                                 R"({"comanda":"acoperire:ZFPropusa:0:bucla","cursor":-1})",
                                 R"({"comanda":"acoperire:ZFPropusa:0:bucla","cursor":1.0})",
                                 R"({"comanda":"acoperire:ZFPropusa:0:bucla","cursor":"3"})",
                                 R"({"comanda":"","cursor":3})", R"({"comanda":7,"cursor":3})", "[]"}) {
        const std::size_t steps = host.undo().history().size();
        EXPECT_EQ(json::parse(R"({"ok":false,"error":{"code":"E_INVALID","message":")" + invalid + R"("}})"),
                  json::parse(call("reparaAcoperirea", argument)))
            << argument;
        EXPECT_EQ(steps, host.undo().history().size());
    }
    // A well-formed request against an analysis the palette never saw: stale.
    syncModel();
    EXPECT_EQ(R"({"error":{"code":"E_ACOPERIRE_VECHE","message":"the plan changed since the analysis the guide saw"},"ok":false})",
              call("reparaAcoperirea", R"({"comanda":"acoperire:ZFPropusa:0:bucla","cursor":0})"));
}

TEST_F(CoverageRoutes, theAnalysisIsAnsweredWithWhetherThePaletteShouldWait) {
    const json reply = callJson("getAcoperire");
    ASSERT_EQ(true, reply["ok"]) << reply.dump();
    EXPECT_EQ(false, reply["data"]["areAcoperire"]);
    // No run has kept a result yet: nothing to wait for.
    EXPECT_EQ(false, reply["data"]["asteapta"]);
}

TEST_F(CoverageRoutes, theInventoryAnswersItsOwnErrorsWithCodeAndMessageOnly) {
    for (const char* argument : {"", "{}", R"({"anything":[1,2]})"}) {
        const json reply = json::parse(call("inventarCoordonate", argument));
        EXPECT_EQ(false, reply["ok"]) << argument;
        EXPECT_EQ("E_INVENTAR", reply["error"]["code"]);
        EXPECT_EQ(2u, reply["error"].size()) << reply.dump();
        EXPECT_FALSE(reply["error"]["message"].get<std::string>().empty());
    }
    EXPECT_EQ(native("inventarCoordonate"), json::parse(call("inventarCoordonate", "{}")));
}

// Two zones of one layer overlapping by a 2 m strip, analysed as a background run would after the
// palette asked: the route maps the service's answers and writes a repair back in one undo step.
TEST_F(CoverageRoutes, repairsOfTheKeptAnalysis) {
    const std::int32_t zf = ownLayer("ZFPropusa");
    (void)zone(zf, rect(0, 0, 10, 10), Core::Uuid::random(), "ZFPropusa", "ZF01");
    (void)zone(zf, rect(8, 0, 20, 10), Core::Uuid::random(), "ZFPropusa", "ZF02");
    syncModel();
    ASSERT_EQ(false, callJson("getAcoperire")["data"]["areAcoperire"]);  // the palette asks
    const auto guid = app->project().projectGuid();
    ASSERT_TRUE(guid.has_value());
    std::uint64_t cursor = 0;
    {
        auto snapshot = Store::openSnapshot(app->store());
        ASSERT_TRUE(snapshot.isOpen());
        cursor = static_cast<std::uint64_t>(*snapshot.generationSum());
        Rules::RulePack pack;
        app->acoperire().dupaVerificare()(snapshot, pack, *guid, cursor);
    }
    const json kept = callJson("getAcoperire");
    ASSERT_EQ(true, kept["data"]["areAcoperire"]) << kept.dump();
    EXPECT_EQ(cursor, kept["data"]["cursor"]);
    EXPECT_EQ(false, kept["data"]["asteapta"]);

    // The service's refusal of an unknown command keeps its context.
    const json unknown = callJson("reparaAcoperirea", json{{"comanda", "acoperire:ZFPropusa:9:0"}, {"cursor", cursor}});
    EXPECT_EQ("E_REPARATIE", unknown["error"]["code"]) << unknown.dump();
    EXPECT_EQ("CalculeazaReparatia", unknown["error"]["where"]);
    EXPECT_EQ("E_ACOPERIRE_VECHE",
              callJson("reparaAcoperirea", json{{"comanda", "acoperire:ZFPropusa:0:0"}, {"cursor", cursor + 1}})["error"]["code"]);

    // The overlap goes to the first zone: one undo step.
    const std::size_t steps = host.undo().history().size();
    const json repaired = callJson("reparaAcoperirea", json{{"comanda", "acoperire:ZFPropusa:0:0"}, {"cursor", cursor}});
    ASSERT_EQ(true, repaired["ok"]) << repaired.dump();
    EXPECT_EQ(1u, repaired["data"]["zone"]);
    EXPECT_EQ(steps + 1, host.undo().history().size());
}

// A 1.5 m strip between two zones inside the plan limit, neither of them a road: giving it to the
// roads is refused with its reason, changing nothing. (A strip given to a neighbour: the coverage
// service's own tests.)
TEST_F(CoverageRoutes, aStripIsNotGivenToARoadItDoesNotTouch) {
    syncModel();
    const auto feature = [&](const char* layer, const Core::Geom::Geometry& g, const char* cod) {
        Core::Model::AttributeMap a;
        a.set("Cod_ZF", std::string(cod));
        ASSERT_TRUE(app->store().upsertFeature(Core::Model::Feature(Core::Uuid::random(), layer, g, a, 1, {})));
    };
    feature("PlanSpatial", ::QV::Test::Geo::polygon({::QV::Test::Geo::box(0, 0, 20, 10)}), "");
    feature("ZFPropusa", ::QV::Test::Geo::polygon({::QV::Test::Geo::box(0, 0, 9, 10)}), "ZF01");
    feature("ZFPropusa", ::QV::Test::Geo::polygon({::QV::Test::Geo::box(10.5, 0, 20, 10)}), "ZF02");
    (void)callJson("getAcoperire");
    std::uint64_t cursor = 0;
    {
        auto snapshot = Store::openSnapshot(app->store());
        ASSERT_TRUE(snapshot.isOpen());
        cursor = static_cast<std::uint64_t>(*snapshot.generationSum());
        app->acoperire().dupaVerificare()(snapshot, Rules::RulePack{}, *app->project().projectGuid(), cursor);
    }
    const json kept = callJson("getAcoperire");
    ASSERT_EQ(true, kept["data"]["areAcoperire"]) << kept.dump();
    ASSERT_EQ("fasie", kept["data"]["straturi"][0]["bucati"][0]["fel"]) << kept.dump();
    const std::size_t steps = host.undo().history().size();
    const json refused = callJson("reparaAcoperirea", json{{"comanda", "acoperire:ZFPropusa:0:drumuri"}, {"cursor", cursor}});
    EXPECT_EQ("E_REPARATIE_REFUZATA", refused["error"]["code"]) << refused.dump();
    EXPECT_EQ("NiciunDrumVecin", refused["error"]["motiv"]) << refused.dump();
    EXPECT_EQ(steps, host.undo().history().size());
}

// With a kept validation result and no analysis for it, the palette is told to wait and one new
// background run is asked for, once.
TEST_F(CoverageRoutes, aKeptResultWithoutAnAnalysisAsksForOneRun) {
    ASSERT_NO_FATAL_FAILURE(pinDemoPack());
    (void)zone(ownLayer("ZFPropusa"), rect(0, 0, 10, 10), Core::Uuid::random(), "ZFPropusa", "ZF01");
    syncModel();
    ASSERT_EQ(true, callJson("runValidation")["ok"]);
    ASSERT_NE(nullptr, app->validation().lastResult());

    // A hand clock: a change noted now is stamped with a time of its own.
    auto now = std::chrono::steady_clock::time_point(std::chrono::hours(100));
    app->validation().setClock([&now] { return now; });
    const std::int64_t stamp = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    const json first = callJson("getAcoperire");
    EXPECT_EQ(true, first["data"]["asteapta"]) << first.dump();
    EXPECT_EQ(stamp, app->validation().lastChange()) << "a background run is asked for";
    now += std::chrono::seconds(5);
    const json second = callJson("getAcoperire");
    EXPECT_EQ(true, second["data"]["asteapta"]);
    EXPECT_EQ(stamp, app->validation().lastChange()) << "only once for this run";
}

}  // namespace
}  // namespace QV::Addon::Ui::RouterTest
