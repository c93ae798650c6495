// The coverage service over the stand-in host and a real working store: when an analysis is made
// and kept, what the palette is answered, and repairs written back in one undo step.

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "acbridge/common/detail/GeoRefImpl.hpp"
#include "addon/coverage/AcoperireService.hpp"
#include "addon/features/GeometryOpsFixture.hpp"
#include "addon/svc/ProjectService.hpp"
#include "rules/RulePack.hpp"
#include "store/ProjectRecords.hpp"
#include "store/ReadSnapshot.hpp"
#include "zoning/CoduriZone.hpp"

using namespace QV;
using Addon::Svc::AcoperireService;
using Core::Geom::Geometry;
using nlohmann::json;
using QV::Test::Geo::box;
using QV::Test::Geo::polygon;

namespace {

// A 100 x 100 square with a bowtie lobe of 50 m² on its left side (0.5 % of the repaired zone).
Geometry patratCuBuclaServiciu() {
    return polygon({{{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 55}, {-20, 45}, {-20, 55}, {0, 45}, {0, 0}}});
}

}  // namespace

class AcoperireServiceTest : public QV::Test::GeomOps::GeometryOpsTest {
protected:
    void SetUp() override {
        GeometryOpsTest::SetUp();
        Core::Model::ProjectPins pins;
        pins.projectGuid = Core::Uuid::random();
        ASSERT_TRUE(project.savePins(pins));
        proiect = pins.projectGuid;
    }

    // A zone both in the store and as an element of the host (model = Stereo 70 here). The host
    // refuses self-crossing outlines, so such a zone's element gets `inModel` instead.
    Core::Uuid zonaInAmbele(const std::string& strat, const Geometry& g, const std::string& cod,
                            std::optional<Geometry> inModel = std::nullopt) {
        const auto z = zone(strat, inModel ? *inModel : g, cod);
        Core::Model::AttributeMap a;
        a.set("Cod_ZF", cod);
        EXPECT_TRUE(store.upsertFeature(Core::Model::Feature(z.feature, strat, g, a, 1, {})));
        return z.feature;
    }

    std::uint64_t cursor() { return *serviciu.cursorCurent(); }

    // One validation run reaching the after-run callback at the store's current state.
    void ruleaza(const Core::Uuid& p) {
        auto snapshot = Store::openSnapshot(store);
        ASSERT_TRUE(snapshot.isOpen());
        const auto c = static_cast<std::uint64_t>(*snapshot.generationSum());
        serviciu.dupaVerificare()(snapshot, pack, p, c);
    }

    AcBridge::detail::GeoRefImpl geoRef{host};
    Addon::Svc::ProjectService project{objects, geoRef};
    AcoperireService serviciu{store, project, journal, &geoRef};
    Rules::RulePack pack;
    Core::Uuid proiect;
};

TEST_F(AcoperireServiceTest, keepsAnAnalysisOnlyOnceAskedAndStopsWaiting) {
    zonaInAmbele("ZFPropusa", polygon({box(0, 0, 10, 10)}), "ZF01");
    zonaInAmbele("ZFPropusa", polygon({box(8, 0, 20, 10)}), "L1a");
    const auto c = cursor();

    // Before the palette asks, runs cost nothing and leave nothing.
    ruleaza(proiect);
    EXPECT_FALSE(serviciu.asteapta(c));
    EXPECT_EQ(serviciu.acoperire(), json({{"areAcoperire", false}}));

    // Asked: one run is requested for this state, and the palette waits for it.
    EXPECT_TRUE(serviciu.asteapta(c));
    EXPECT_TRUE(serviciu.cereVerificare(c));
    EXPECT_FALSE(serviciu.cereVerificare(c)) << "one request per project and cursor";
    ruleaza(proiect);
    EXPECT_FALSE(serviciu.asteapta(c));
    const json a = serviciu.acoperire();
    ASSERT_TRUE(a["areAcoperire"].get<bool>()) << a.dump();
    EXPECT_TRUE(a["valabila"].get<bool>());
    EXPECT_EQ(a["cursor"], c);
    ASSERT_EQ(a["straturi"].size(), 1u);
    const json& s = a["straturi"][0];
    EXPECT_EQ(s["strat"], "ZFPropusa");
    ASSERT_EQ(s["bucati"].size(), 1u);
    EXPECT_EQ(s["bucati"][0]["fel"], "suprapunere");
    EXPECT_NEAR(s["bucati"][0]["arieMp"].get<double>(), 20, 1e-9);
    EXPECT_EQ(s["bucati"][0]["zone"], json::array({0, 1}));
    const json& desen = s["bucati"][0]["desen"];
    EXPECT_EQ(desen["raport"], 1.6);
    EXPECT_EQ(desen["latimeM"], 25.6) << "1.6 x 1.6 x the overlap's 10 m height";
    ASSERT_EQ(desen["zone"].size(), 2u);
    EXPECT_EQ(desen["zone"][0]["zona"], 0);
    EXPECT_EQ(desen["zone"][1]["zona"], 1);
    EXPECT_EQ(desen["zone"][0]["eticheta"].size(), 3u);
    EXPECT_EQ(desen["bucata"]["umplere"].size(), 1u);
    EXPECT_FALSE(desen["hasura"].empty());
    ASSERT_EQ(s["zone"].size(), 2u);
    EXPECT_EQ(s["zone"][1]["nume"], "L1a");
    EXPECT_EQ(s["zone"][1]["codZf"], Zonare::CodZfDinCodUtr("L1a")->cod) << "read from the local code";
    EXPECT_EQ(s["zone"][0]["codZf"], "ZF01");
    // Each zone's swatch: the official colour of its code as "#RRGGBB".
    for (const auto& [k, cod] : {std::pair{0, "ZF01"}, {1, "L1a"}}) {
        const auto rgb = Zonare::CuloareOficiala(cod);
        ASSERT_TRUE(rgb.has_value()) << cod;
        char hex[8];
        std::snprintf(hex, sizeof hex, "#%02X%02X%02X", rgb->r, rgb->g, rgb->b);
        EXPECT_EQ(s["zone"][k]["culoare"], hex) << cod;
    }

    // An edit: the same analysis, no longer valid.
    zonaInAmbele("ZFExistenta", polygon({box(50, 50, 60, 60)}), "ZF02");
    const auto dupaEditare = serviciu.acoperire();
    EXPECT_FALSE(dupaEditare["valabila"].get<bool>());
    EXPECT_FALSE(serviciu.analizaCurenta().has_value());

    // A run that ends without a summary: the palette stops waiting for the kept result's cursor.
    const auto c2 = cursor();
    EXPECT_TRUE(serviciu.asteapta(c2));
    serviciu.rulareTerminata(true, c2);
    EXPECT_TRUE(serviciu.asteapta(c2)) << "a run with a summary reaches the after-run callback itself";
    serviciu.rulareTerminata(false, c2);
    EXPECT_FALSE(serviciu.asteapta(c2));

    // Another project's analysis is not answered.
    ruleaza(Core::Uuid::random());
    EXPECT_EQ(serviciu.acoperire(), json({{"areAcoperire", false}}));
}

TEST_F(AcoperireServiceTest, repairCommands) {
    zonaInAmbele("ZFPropusa", polygon({box(100, 0, 150, 100)}), "ZF01");
    const auto bucla = zonaInAmbele("ZFPropusa", patratCuBuclaServiciu(), "ZF02", polygon({box(0, 0, 100, 90)}));
    serviciu.acoperire();
    ruleaza(proiect);
    const auto c = cursor();
    ASSERT_TRUE(serviciu.analizaCurenta().has_value());

    struct Caz {
        const char* comanda;
        const char* mesaj;
    };
    const Caz erori[] = {
        {"acoperire:ZFPropusa:2", "comanda necunoscuta"},
        {"acoperire:ZFPropusa:0:bucla:x", "comanda necunoscuta"},
        {"Acoperire:ZFPropusa:0:bucla", "comanda necunoscuta"},
        {"acoperire:PlanSpatial:0:bucla", "strat neanalizat"},
        {"acoperire:ZFPropusa:1:bucla", "bucata necunoscuta"},
        {"acoperire:ZFPropusa:-0:bucla", "bucata necunoscuta"},
        {"acoperire:ZFPropusa:0000000000:bucla", "bucata necunoscuta"},
        {"acoperire:ZFPropusa:0:Bucla", "bucla se scoate cu \"bucla\""},
    };
    for (const auto& e : erori) {
        SCOPED_TRACE(e.comanda);
        auto r = serviciu.repara(e.comanda, c, ops);
        ASSERT_FALSE(r.has_value());
        EXPECT_EQ(r.error().code, Core::ErrorCode::Conflict);
        EXPECT_EQ(r.error().message, std::string(e.mesaj) + ": " + e.comanda);
        EXPECT_EQ(r.error().where, "CalculeazaReparatia");
    }

    // An old cursor is answered stale and changes nothing.
    const auto pasiInainte = undoNames().size();
    auto veche = serviciu.repara("acoperire:ZFPropusa:0:bucla", c + 1, ops);
    ASSERT_TRUE(veche.has_value());
    EXPECT_TRUE(veche->veche);
    EXPECT_EQ(undoNames().size(), pasiInainte);

    // The loop goes in one undo step; the zone keeps its element.
    auto r = serviciu.repara("acoperire:ZFPropusa:000:bucla", c, ops);
    ASSERT_TRUE(r.has_value()) << r.error().message;
    ASSERT_FALSE(r->refuz.has_value()) << r->refuz->text;
    EXPECT_FALSE(r->veche);
    EXPECT_EQ(r->zone, 1u);
    ASSERT_EQ(undoNames().size(), pasiInainte + 1);
    EXPECT_EQ(undoNames().back(), "Repair the Quorvia zone coverage");
    const auto purtatori = carriers(bucla);
    ASSERT_EQ(purtatori.size(), 1u);
    EXPECT_NEAR(Core::Geom::area(record(purtatori[0]).geometry), 10050, 1e-6);
}

// A 1.5 m strip between two road zones, closed above and below by other zones: "drumuri" shares it
// between both roads in one undo step; a zone that is no neighbour of the strip is refused.
TEST_F(AcoperireServiceTest, stripGoesToTheRoads) {
    const auto stanga = zonaInAmbele("ZFPropusa", polygon({box(0, 0, 10, 10)}), "ZF06");
    const auto dreapta = zonaInAmbele("ZFPropusa", polygon({box(11.5, 0, 21.5, 10)}), "ZF06");
    zonaInAmbele("ZFPropusa", polygon({box(0, 10, 21.5, 20)}), "ZF01");
    zonaInAmbele("ZFPropusa", polygon({box(0, -10, 21.5, 0)}), "ZF01");
    zonaInAmbele("ZFPropusa", polygon({box(40, 0, 50, 10)}), "ZF01");
    serviciu.acoperire();
    ruleaza(proiect);
    const auto c = cursor();
    const json a = serviciu.acoperire();
    ASSERT_EQ(a["straturi"].size(), 1u);
    ASSERT_EQ(a["straturi"][0]["bucati"].size(), 1u) << a.dump();
    EXPECT_EQ(a["straturi"][0]["bucati"][0]["fel"], "fasie");

    auto departe = serviciu.repara("acoperire:ZFPropusa:0:9", c, ops);
    ASSERT_FALSE(departe.has_value());
    EXPECT_EQ(departe.error().message, "zona aleasa nu e vecina fasiei: acoperire:ZFPropusa:0:9");

    const auto pasiInainte = undoNames().size();
    auto r = serviciu.repara("acoperire:ZFPropusa:0:drumuri", c, ops);
    ASSERT_TRUE(r.has_value()) << r.error().message;
    ASSERT_FALSE(r->refuz.has_value()) << r->refuz->text;
    EXPECT_EQ(r->zone, 2u);
    ASSERT_EQ(undoNames().size(), pasiInainte + 1);
    const double arii = Core::Geom::area(record(carriers(stanga).at(0)).geometry) +
                        Core::Geom::area(record(carriers(dreapta).at(0)).geometry);
    EXPECT_NEAR(arii, 215, 1e-6);
}

TEST_F(AcoperireServiceTest, drawsAtMost24PiecesPerLayer) {
    std::vector<Core::Geom::Ring> inele{box(0, 0, 310, 10)};
    for (int k = 0; k < 30; ++k) inele.push_back(QV::Test::Geo::reversed(box(10.0 * k + 3, 3, 10.0 * k + 6, 6)));
    zonaInAmbele("ZFPropusa", polygon(inele), "ZF01", polygon({box(0, 0, 310, 10)}));
    serviciu.acoperire();
    ruleaza(proiect);
    const json a = serviciu.acoperire();
    ASSERT_EQ(a["straturi"].size(), 1u);
    const json& bucati = a["straturi"][0]["bucati"];
    ASSERT_EQ(bucati.size(), 30u);
    std::size_t desenate = 0;
    for (const auto& b : bucati) desenate += b.contains("desen") ? 1 : 0;
    EXPECT_EQ(desenate, 24u);
    EXPECT_TRUE(bucati[23].contains("desen"));
    EXPECT_FALSE(bucati[24].contains("desen"));
}

TEST(AcoperireServiceNames, refusalNames) {
    EXPECT_STREQ(AcoperireService::refusalName(0), "ZonaNeatinsaSchimbata");
    EXPECT_STREQ(AcoperireService::refusalName(8), "BuclaPreaMare");
    EXPECT_STREQ(AcoperireService::refusalName(11), "GauraLipitaDeContur");
    EXPECT_STREQ(AcoperireService::refusalName(12), "?");
    const std::pair<const char*, std::optional<std::uint64_t>> indici[] = {
        {"0", 0}, {"007", 7}, {"999999999", 999999999}, {"1234567890", std::nullopt},
        {"", std::nullopt}, {"-1", std::nullopt}, {" 1", std::nullopt}, {"+1", std::nullopt}};
    for (const auto& [text, asteptat] : indici) EXPECT_EQ(Addon::Svc::IndiceDinText(text), asteptat) << text;
}
