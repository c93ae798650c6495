// The coverage routes and the coordinate inventory over an application on the stand-in host:
// the checks of a repair request, the kept analysis asked for by the palette, and the inventory's
// own replies.

#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "addon/ui/RouterFixture.hpp"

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

}  // namespace
}  // namespace QV::Addon::Ui::RouterTest
