// The regulation-row routes over an application on the stand-in host: the table and the guide,
// the three writers with their refusals and Teamwork checks, and a "pot" beyond 32 bits.

#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "addon/features/ValidationService.hpp"
#include "addon/svc/ProjectService.hpp"
#include "addon/ui/RouterFixture.hpp"
#include "store/RegulationRow.hpp"
#include "support/TestSupport.hpp"

namespace QV::Addon::Ui::RouterTest {
namespace {

class RegulationRoutes : public RouterFixture {
protected:
    void SetUp() override {
        RouterFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(pinDemoPack());
        syncModel();
    }

    // A refused write leaves the rows as they were and opens no undo step.
    void expectRefused(const char* route, const json& request, const char* code, const std::string& message) {
        SCOPED_TRACE(std::string(route) + " " + request.dump());
        const json before = callJson("listRegulationRows");
        const std::size_t steps = host.undo().history().size();
        const json reply = callJson(route, request);
        EXPECT_EQ(false, reply["ok"]) << reply.dump();
        EXPECT_EQ(code, reply["error"]["code"]);
        EXPECT_EQ(message, reply["error"]["message"]);
        EXPECT_EQ(before, callJson("listRegulationRows"));
        EXPECT_EQ(steps, host.undo().history().size());
    }
};

TEST_F(RegulationRoutes, createListUpdateAndRemoveRowsOfBothKinds) {
    EXPECT_EQ(R"({"data":{"rlu":[],"rlud":[]},"ok":true})", call("listRegulationRows", "{}"));

    // An RLU row of a code the pinned pack knows gets the descriptive defaults; an RLUD row none.
    app->validation().setNeedFullRun(false);
    const json rlu = callJson("createRegulationRow", json{{"cod", "ZF11"}, {"pot", 37.9}, {"attrs", {{"CUT", 1}}}});
    ASSERT_EQ(true, rlu["ok"]) << rlu.dump();
    EXPECT_TRUE(app->validation().needFullRun()) << "the next background run covers the whole plan";
    EXPECT_EQ(json::parse(R"({"cod":"ZF11","detailed":false,"pot":37,"cut":1.0,"attrs":{
        "CUT":1.0,"Cod_ZF_ZRS":"ZF11","Desc_ZF_ZRS":"Zonă locuințe și funcțiuni complementare","POT":37,
        "Tip_ZF_ZRS":"Zonă locuințe și funcțiuni complementare","Tip_zona":"Zonă funcțională"}})"),
              rlu["data"]);
    const json rlud = callJson("createRegulationRow", json{{"cod", "ZF11"}, {"detailed", true}});
    ASSERT_EQ(true, rlud["ok"]) << rlud.dump();
    EXPECT_EQ(json::parse(R"({"Cod_SZF_ZRS_D":"ZF11"})"), rlud["data"]["attrs"]);
    const json text = callJson("createRegulationRow", json{{"cod", "X9"}, {"detailed", "true"}});
    EXPECT_EQ(false, text["data"]["detailed"]) << "only the boolean true selects the detailed rows";

    const json list = callJson("listRegulationRows");
    ASSERT_EQ(2u, list["data"]["rlu"].size());
    ASSERT_EQ(1u, list["data"]["rlud"].size());
    EXPECT_EQ(rlu["data"], list["data"]["rlu"][0]);

    // Each row is mirrored into the store with its attributes.
    const json ghid = callJson("getRegulamentGhid");
    ASSERT_EQ(true, ghid["ok"]) << ghid.dump();
    EXPECT_EQ(list["data"], ghid["data"]["randuri"]);
    EXPECT_TRUE(ghid["data"]["coduri"].is_array());

    const json up = callJson("upsertRegulationRow", json{{"cod", "ZF11"}, {"attrs", {{"POT", 37.5}, {"Nota", "ok"}}}});
    ASSERT_EQ(true, up["ok"]) << up.dump();
    EXPECT_EQ(38, up["data"]["pot"]);
    EXPECT_EQ(38, up["data"]["attrs"]["POT"]);
    EXPECT_EQ("ok", up["data"]["attrs"]["Nota"]);
    EXPECT_EQ("Zonă funcțională", up["data"]["attrs"]["Tip_zona"]) << "the other columns stay";

    EXPECT_EQ(R"({"data":{"cod":"ZF11","detailed":true,"removed":true},"ok":true})",
              call("removeRegulationRow", R"({"cod":"ZF11","detailed":true})"));
    EXPECT_EQ(0u, callJson("listRegulationRows")["data"]["rlud"].size());
    EXPECT_EQ(2u, callJson("listRegulationRows")["data"]["rlu"].size()) << "the RLU row of the code stays";
    expectRefused("removeRegulationRow", json{{"cod", "ZF11"}, {"detailed", true}}, "E_NOT_FOUND",
                  "no regulation row carries the given cod");
}

TEST_F(RegulationRoutes, refusalsChangeNothing) {
    ASSERT_EQ(true, callJson("createRegulationRow", json{{"cod", "L1a"}})["ok"]);
    struct Case {
        const char* route;
        json request;
        const char* code;
        std::string message;
    };
    const Case cases[] = {
        {"createRegulationRow", json::object(), "E_INVALID", "createRegulationRow requires {cod}"},
        {"upsertRegulationRow", json{{"cod", 5}}, "E_INVALID", "upsertRegulationRow requires {cod}"},
        {"removeRegulationRow", json::array(), "E_INVALID", "removeRegulationRow requires {cod}"},
        {"createRegulationRow", json{{"cod", "L1a"}}, "E_EXISTS", "a regulation row already carries the given cod"},
        {"upsertRegulationRow", json{{"cod", "l1a"}}, "E_NOT_FOUND", "no regulation row carries the given cod"},
        {"upsertRegulationRow", json{{"cod", "L1a"}, {"detailed", true}}, "E_NOT_FOUND",
         "no regulation row carries the given cod"},
        {"upsertRegulationRow", json{{"cod", "L1a"}, {"attrs", {{"Cod_ZF_ZRS", "X"}}}}, "E_INVALID",
         "the code column is the zone<->regulation join key and cannot be edited here"},
        {"createRegulationRow", json{{"cod", "M1"}, {"detailed", true}, {"attrs", {{"Cod_ZF_ZRS", "X"}}}}, "E_INVALID",
         "the code column is the zone<->regulation join key and cannot be edited here"},
        {"upsertRegulationRow", json{{"cod", "L1a"}, {"attrs", {{"CUT", "1,2"}}}}, "E_INVALID",
         "column 'CUT' expects a number"},
        {"upsertRegulationRow", json{{"cod", "L1a"}, {"attrs", {{"", 1}}}}, "E_INVALID", "attrs carries an empty column name"},
        {"upsertRegulationRow", json{{"cod", "L1a"}, {"attrs", "POT=1"}}, "E_INVALID",
         "attrs must be an object of {column: value}"},
        // A POT beyond the row's 32 bits is refused, never cut to its low bits.
        {"upsertRegulationRow", json{{"cod", "L1a"}, {"pot", 4294967333LL}}, "E_INVALID", "column 'POT' is out of range"},
        {"upsertRegulationRow", json{{"cod", "L1a"}, {"pot", -2147483649LL}}, "E_INVALID", "column 'POT' is out of range"},
        {"upsertRegulationRow", json{{"cod", "L1a"}, {"pot", 18446744073709551615ULL}}, "E_INVALID",
         "column 'POT' is out of range"},
        {"upsertRegulationRow", json{{"cod", "L1a"}, {"pot", 1e300}}, "E_INVALID", "column 'POT' is out of range"},
        {"createRegulationRow", json{{"cod", "M1"}, {"attrs", {{"POT", 3e9}}}}, "E_INVALID", "column 'POT' is out of range"},
    };
    for (const Case& c : cases) expectRefused(c.route, c.request, c.code, c.message);

    // The largest 32-bit values are accepted, reals cut toward zero.
    const json edge = callJson("upsertRegulationRow", json{{"cod", "L1a"}, {"pot", 2147483647.9}});
    ASSERT_EQ(true, edge["ok"]) << edge.dump();
    EXPECT_EQ(2147483647, edge["data"]["pot"]);
    EXPECT_EQ(-2147483648LL, callJson("upsertRegulationRow", json{{"cod", "L1a"}, {"pot", -2147483648LL}})["data"]["pot"]);
}

TEST_F(RegulationRoutes, teamworkChecksComeBeforeAnyWrite) {
    ASSERT_EQ(true, callJson("createRegulationRow", json{{"cod", "L1a"}})["ok"]);
    host.teamwork().setShared(true);
    host.teamwork().setServerReachable(false);
    for (const char* route : {"createRegulationRow", "upsertRegulationRow", "removeRegulationRow"})
        expectRefused(route, json{{"cod", route == std::string("createRegulationRow") ? "M1" : "L1a"}},
                      "E_TEAMWORK_OFFLINE", "Teamwork server unreachable");

    // A colleague holds the row: the reservation's refusal, nothing written.
    host.teamwork().setServerReachable(true);
    host.teamwork().addMember(2, "Ioana Pop");
    Store::RegulationRow row;
    row.cod = "L1a";
    host.teamwork().holdObject(*host.addOnObjects().find(Store::RegulationRow::objectId(row)), 2);
    const json held = callJson("upsertRegulationRow", json{{"cod", "L1a"}, {"pot", 5}});
    EXPECT_EQ("E_TEAMWORK_LOCKED", held["error"]["code"]) << held.dump();
    EXPECT_EQ(0, callJson("listRegulationRows")["data"]["rlu"][0]["pot"]);

    // A free row in a shared project is reserved, written and given back.
    const json made = callJson("createRegulationRow", json{{"cod", "M1"}});
    ASSERT_EQ(true, made["ok"]) << made.dump();
    EXPECT_EQ(2u, callJson("listRegulationRows")["data"]["rlu"].size());
}

}  // namespace
}  // namespace QV::Addon::Ui::RouterTest
