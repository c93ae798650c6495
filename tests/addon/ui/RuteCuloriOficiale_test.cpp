// The official colours route on the stand-in host, as the page calls it.

#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "addon/net/SetPublicare.hpp"
#include "addon/ui/RouterFixture.hpp"
#include "zoning/Simbologie.hpp"

namespace QV::Addon::Ui::RouterTest {
namespace {

using RuteCuloriOficiale = RouterFixture;

const std::string kSetOficial = "Quorvia Ordinul 1022";
const std::string kVedereOficiala = "Quorvia \xC2\xB7 Planul";

json stareCulori(bool setExista, std::int32_t creioaneAltfel, std::int32_t vederi, bool legata, bool ramasa, bool setNou,
           bool vedereNoua, bool partajat) {
    return json{{"numeSet", kSetOficial},          {"numeVedere", kVedereOficiala}, {"setExista", setExista},
                {"creioaneAltfel", creioaneAltfel}, {"vederiCuNumele", vederi},      {"vedereLegata", legata},
                {"vedereRamasa", ramasa},           {"setNou", setNou},              {"vedereNoua", vedereNoua},
                {"proiectPartajat", partajat}};
}

// The data without "indexSet", which the host chooses.
json faraIndexSet(json reply) {
    EXPECT_EQ(true, reply["ok"]) << reply.dump();
    json data = reply["data"];
    data.erase("indexSet");
    return data;
}

TEST_F(RuteCuloriOficiale, readsPutsAndRemovesTheSetAndItsView) {
    const std::size_t pasi = host.undo().history().size();
    // Missing, empty, not a text or "citeste": a read that changes nothing.
    for (const char* cerere : {"{}", R"({"ce":""})", R"({"ce":5})", R"({"ce":"citeste"})"}) {
        const json r = callJson("culoriOficiale", json::parse(cerere));
        EXPECT_EQ(stareCulori(false, -1, 0, false, false, false, false, false), faraIndexSet(r)) << cerere;
        EXPECT_EQ(0, r["data"]["indexSet"]);
    }
    EXPECT_EQ(pasi, host.undo().history().size());

    const json pus = callJson("culoriOficiale", {{"ce", "pune"}});
    EXPECT_EQ(stareCulori(true, 0, 1, true, false, true, true, false), faraIndexSet(pus));
    const auto set = host.attributes().byName(Host::AttributeType::PenTable, kSetOficial);
    ASSERT_TRUE(set.has_value());
    EXPECT_EQ(set->index, pus["data"]["indexSet"]);
    // Every official pen carries its official colour in the set.
    const auto& creioane = std::get<Host::PenTableData>(set->body).pens;
    for (const auto& c : Simbologie::TabelCreioane().intrari) {
        ASSERT_GE(creioane.size(), static_cast<std::size_t>(c.numar));
        const auto& culoare = creioane[static_cast<std::size_t>(c.numar) - 1].colour;
        EXPECT_NEAR(c.culoare.r / 255.0, culoare.r, 1e-9) << c.numar;
        EXPECT_NEAR(c.culoare.g / 255.0, culoare.g, 1e-9) << c.numar;
        EXPECT_NEAR(c.culoare.b / 255.0, culoare.b, 1e-9) << c.numar;
    }
    EXPECT_EQ(pasi + 1, host.undo().history().size());

    EXPECT_EQ(stareCulori(true, 0, 1, true, false, false, false, false), faraIndexSet(callJson("culoriOficiale", {{"ce", "citeste"}})));
    EXPECT_EQ(stareCulori(true, 0, 1, true, false, false, false, false), faraIndexSet(callJson("culoriOficiale", {{"ce", "pune"}})));

    const json scos = callJson("culoriOficiale", {{"ce", "scoate"}});
    EXPECT_EQ(stareCulori(false, -1, 1, false, true, false, false, false), faraIndexSet(scos));
    EXPECT_FALSE(host.attributes().byName(Host::AttributeType::PenTable, kSetOficial).has_value());
}

TEST_F(RuteCuloriOficiale, refusesOtherWordsAndChangesInASharedProject) {
    for (const char* ce : {"Pune", "sterge", " citeste"}) {
        EXPECT_EQ(json({{"ok", false}, {"error", {{"code", "E_INVALID"}, {"message", "ce: citeste, pune sau scoate"}}}}),
                  callJson("culoriOficiale", {{"ce", ce}}))
            << ce;
    }
    host.teamwork().setShared(true);
    host.teamwork().setServerReachable(true);
    EXPECT_EQ(stareCulori(false, -1, 0, false, false, false, false, true), faraIndexSet(callJson("culoriOficiale")));
    for (const char* ce : {"pune", "scoate"}) {
        const json r = callJson("culoriOficiale", {{"ce", ce}});
        EXPECT_EQ(false, r["ok"]) << ce;
        EXPECT_EQ("E_CULORI", r["error"]["code"]) << ce;
        EXPECT_EQ("in proiectele partajate setul de creioane vine dupa proba pe Teamwork", r["error"]["message"]) << ce;
    }
    EXPECT_FALSE(host.attributes().byName(Host::AttributeType::PenTable, kSetOficial).has_value());
}

}  // namespace
}  // namespace QV::Addon::Ui::RouterTest
