#include "addon/net/urcare/PayloadUrcare.hpp"

#include <gtest/gtest.h>

#include <string>

#include "core/Digest.hpp"
#include "support/CrossCheck.hpp"
#include "support/TestSupport.hpp"

namespace QV::Core::Nimbara {
namespace {

using nlohmann::json;
namespace Symbology = Export::Symbology;

const Geom::Geometry kPatrat = Geom::Geometry::fromRings({{{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}}});

ElementUrcare elementPayload(const std::string& id, const std::string& strat) {
    ElementUrcare e;
    e.id = id;
    e.strat = strat;
    e.geometrie = Geom::toWkb(kPatrat);
    e.atribute = json{{"Cod_ZF", "L1a"}, {"POT", 35}};
    e.stil = {"#3E5F7E", "#000000", "plina"};
    e.propozitii = {"Înălțimea maximă e 12 m.", "POT 35%."};
    e.c = std::string(64, 'a');
    return e;
}

TEST(PayloadUrcare, elementRecordMembersFollowTheLayerAndTheTexts) {
    ElementUrcare zona = elementPayload("z1", "ZFPropusa");
    const json r = JsonElement(zona);
    const Symbology::Fingerprints d = Symbology::styleJson(zona);
    EXPECT_EQ(r.dump(), json({{"atribute", zona.atribute},
                              {"c", d.c},
                              {"geom", base64Encode(zona.geometrie)},
                              {"id", "z1"},
                              {"p", d.p},
                              {"propozitii", zona.propozitii},
                              {"s", d.s},
                              {"stil", {{"contur", "#000000"}, {"linie", "plina"}, {"umplere", "#3E5F7E"}}},
                              {"strat", "ZFPropusa"}})
                            .dump());

    struct Caz {
        const char* strat;
        bool golesteGeometria;
        bool texte;
        std::size_t membri;
        const char* geom;  // null: no member
    };
    const Caz cazuri[] = {
        {"ZFPropusa", false, false, 9, "present"},
        {"ZFPropusa", true, false, 9, ""},
        {"RegulamentLocalUrbanism", false, false, 8, nullptr},
        {"RegulamentLocalUrbanismDetaliat", false, true, 11, nullptr},
        {"zfpropusa", false, false, 8, nullptr},
        {"PlanSpatial", false, true, 12, "present"},
    };
    for (const Caz& c : cazuri) {
        SCOPED_TRACE(c.strat);
        ElementUrcare e = elementPayload("x", c.strat);
        if (c.golesteGeometria) e.geometrie.clear();
        if (c.texte) {
            e.eticheta = "L1a";
            e.denumire = "Locuințe";
            e.codRegulament = "L1a";
        }
        const json j = JsonElement(e);
        EXPECT_EQ(j.size(), c.membri);
        ASSERT_EQ(j.contains("geom"), c.geom != nullptr);
        if (c.geom && std::string(c.geom).empty()) {
            EXPECT_EQ(j["geom"], "");
        }
        EXPECT_EQ(j.contains("eticheta"), c.texte);
    }

    ElementUrcare fara = elementPayload("y", "ZFPropusa");
    fara.propozitii.clear();
    EXPECT_EQ(JsonElement(fara)["propozitii"], json::array());
    EXPECT_EQ(JsonElement(fara)["p"], "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST(PayloadUrcare, digestsMoveOnlyWithWhatChanged) {
    const ElementUrcare e = elementPayload("z", "ZFPropusa");
    const auto d = Symbology::styleJson(e);
    ElementUrcare culoare = e;
    culoare.stil.umplere = "#FFFFFF";
    const auto dc = Symbology::styleJson(culoare);
    EXPECT_EQ(dc.c, d.c);
    EXPECT_NE(dc.s, d.s);
    EXPECT_EQ(dc.p, d.p);
    ElementUrcare ordine = e;
    std::swap(ordine.propozitii[0], ordine.propozitii[1]);
    EXPECT_NE(Symbology::styleJson(ordine).p, d.p);
    EXPECT_EQ(JsonStil("z", culoare), (json{{"id", "z"}, {"s", dc.s}, {"stil", JsonElement(culoare)["stil"]}}));
    EXPECT_EQ(JsonPropozitii("z", e), (json{{"id", "z"}, {"p", d.p}, {"propozitii", e.propozitii}}));
}

TEST(PayloadUrcare, batchesCarryTheirPieceAndHeader) {
    HartaElemente harta;
    for (const char* id : {"a", "b", "c"}) harta[id] = elementPayload(id, "ZFPropusa");
    const AntetBucata tw{"2f1c6a7e-4f1b-4c1e-9d7a-0e5b8c3a9f10", "PUZ Gară", true, "ana.pop"};

    const auto doarSterge = JsonBucata(Bucata{{}, {}, {}, {"x", "y"}, false}, 2, tw, harta);
    ASSERT_TRUE(doarSterge);
    EXPECT_EQ(*doarSterge, R"({"autor":{"teamwork":"ana.pop"},"bucata":2,"complet":false,)"
                           R"("drum":"2f1c6a7e-4f1b-4c1e-9d7a-0e5b8c3a9f10","proiect":{"nume":"PUZ Gară","teamwork":true},)"
                           R"("propozitii":[],"pune":[],"sterge":["x","y"],"stil":[],"v":1})");

    const auto toate = JsonBucata(Bucata{{"a"}, {"b"}, {"c"}, {}, true}, 3, {"d", "P", false, "ana.pop"}, harta);
    ASSERT_TRUE(toate);
    const json j = json::parse(*toate);
    EXPECT_FALSE(j.contains("autor"));  // not a Teamwork project
    EXPECT_EQ(j["bucata"], 3);
    EXPECT_EQ(j["complet"], true);
    EXPECT_EQ(j["pune"], json::array({JsonElement(harta["a"])}));
    EXPECT_EQ(j["stil"], json::array({JsonStil("b", harta["b"])}));
    EXPECT_EQ(j["propozitii"], json::array({JsonPropozitii("c", harta["c"])}));
    EXPECT_FALSE(json::parse(*JsonBucata(Bucata{}, 1, {"d", "P", true, ""}, harta)).contains("autor"));

    const auto lipsa = JsonBucata(Bucata{{"a"}, {"nu"}, {}, {}, true}, 1, tw, harta);
    ASSERT_FALSE(lipsa);
    EXPECT_EQ(lipsa.error().message, "element necunoscut: nu");

    EXPECT_EQ(MarimeJson(JsonElement(harta["a"])), JsonElement(harta["a"]).dump().size() + 1);
    EXPECT_EQ(MarimeJson(json("ă")), 5u);  // two quotes, two UTF-8 bytes, the separator
}

// Python reads the batch as the compact, key-sorted, unescaped JSON the service expects.
TEST(PayloadUrcare, batchTextEqualsPythonsCanonicalDump) {
    HartaElemente harta;
    harta["a"] = elementPayload("a", "ZFPropusa");
    harta["r"] = elementPayload("r", "RegulamentLocalUrbanism");
    const auto text = JsonBucata(Bucata{{"a", "r"}, {}, {"a"}, {"q"}, true}, 1, {"d", "Școala „Nouă”", true, "ion"}, harta);
    ASSERT_TRUE(text);
    QV::Test::TempDir dir;
    QV::Test::writeFile(dir / "bucata.json", *text);
    const std::string python = QV::Test::systemPython();
    QV_NEEDS(QV::Test::missingPython(""));
    std::string out;
    ASSERT_EQ(QV::Test::runCommand(python + " -c \"import json,sys; o=json.load(open(sys.argv[1],encoding='utf-8')); "
                                            "sys.stdout.buffer.write(json.dumps(o, separators=(',',':'), sort_keys=True, "
                                            "ensure_ascii=False).encode('utf-8'))\" '" +
                                       (dir / "bucata.json").string() + "'",
                                   &out),
              0)
        << out;
    EXPECT_EQ(out, *text);
}

TEST(PayloadUrcare, onlyAnInvalidElement422IsARejection) {
    struct Caz {
        GisApi::FelRaspuns fel;
        int status;
        const char* corp;
        bool respins;
    };
    const Caz cazuri[] = {
        {GisApi::FelRaspuns::Alta, 422, R"({"error":"element_invalid","id":"z1","motiv":"prea multe inele 9"})", true},
        {GisApi::FelRaspuns::Alta, 422, R"({"error":"element_invalid","id":""})", false},
        {GisApi::FelRaspuns::Alta, 422, R"({"error":"element_invalid","id":5})", false},
        {GisApi::FelRaspuns::Alta, 422, R"({"error":"alta","id":"z1"})", false},
        {GisApi::FelRaspuns::Alta, 422, "nu e json", false},
        {GisApi::FelRaspuns::Alta, 400, R"({"error":"element_invalid","id":"z1"})", false},
        {GisApi::FelRaspuns::Retea, 422, R"({"error":"element_invalid","id":"z1"})", false},
    };
    for (const Caz& c : cazuri) {
        GisApi::RaspunsPlan r;
        r.fel = c.fel;
        r.status = c.status;
        r.corp = c.corp;
        r.motiv = "prea multe inele 9";
        const auto e = ElementRespinsDin(r);
        ASSERT_EQ(e.has_value(), c.respins) << c.corp;
        if (e) {
            EXPECT_EQ(*e, (ElementRespins{"z1", "prea multe inele 9"}));
        }
    }
}

TEST(PayloadUrcare, planOutlineIsThePlanSpatialPolygons) {
    HartaElemente harta;
    EXPECT_TRUE(ConturulPlanului(harta).isEmpty());
    harta["z"] = elementPayload("z", "ZFPropusa");
    EXPECT_TRUE(ConturulPlanului(harta).isEmpty());
    harta["p1"] = elementPayload("p1", "PlanSpatial");
    EXPECT_EQ(ConturulPlanului(harta), kPatrat);

    ElementUrcare linie = elementPayload("p2", "PlanSpatial");
    linie.geometrie = Geom::toWkb(Geom::Geometry::fromLine({{0, 0}, {5, 5}}));
    harta["p2"] = linie;
    ElementUrcare stricat = elementPayload("p3", "PlanSpatial");
    stricat.geometrie = {1, 2, 3};
    harta["p3"] = stricat;
    ElementUrcare alDoilea = elementPayload("p4", "PlanSpatial");
    const auto doi = Geom::Geometry::fromRings({{{200, 0}, {300, 0}, {300, 50}, {200, 0}}});
    alDoilea.geometrie = Geom::toWkb(doi);
    harta["p4"] = alDoilea;
    const Geom::Geometry contur = ConturulPlanului(harta);
    EXPECT_EQ(contur.kind(), Geom::Kind::MultiPolygon);
    ASSERT_EQ(contur.parts().size(), 2u);
    EXPECT_EQ(contur.parts()[0], kPatrat.parts()[0]);
    EXPECT_EQ(contur.parts()[1], doi.parts()[0]);
}

}  // namespace
}  // namespace QV::Core::Nimbara
