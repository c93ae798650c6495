#include "zoning/PresetariZrs.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/CrossCheck.hpp"
#include "support/TestSupport.hpp"
#include "zoning/detail/DocumentPresetariZrs.hpp"

using namespace QV::Zone;
using nlohmann::json;

TEST(PresetariZrs, shippedDocumentHolds17PresetsInOrder) {
    const DocumentPresetariZrs& doc = PresetariZrs();
    EXPECT_EQ(doc.tipZonaRLU, "Zonă de reglementare suplimentară / de restricții");
    EXPECT_EQ(doc.dataVerificare, "2026-11-09");
    struct Rand {
        std::string_view id, cod;
        double latime;
    } asteptat[] = {
        {"gaz-transport-protectie-dn150", "ZRS27", 4}, {"gaz-transport-protectie-dn300", "ZRS27", 6},
        {"gaz-transport-protectie-dn500", "ZRS27", 8}, {"gaz-transport-protectie-dn500plus", "ZRS27", 12},
        {"gaz-transport-siguranta", "ZRS27", 40},      {"gaz-distributie-protectie", "ZRS27", 1},
        {"drum-autostrada-protectie", "ZRS14", 100},   {"drum-dn-protectie", "ZRS14", 44},
        {"drum-dj-protectie", "ZRS14", 40},            {"drum-dc-protectie", "ZRS14", 36},
        {"cf-siguranta", "ZRS13", 40},                 {"cf-protectie-maxim", "ZRS13", 200},
        {"lea-110kv", "ZRS25", 37},                    {"lea-220kv", "ZRS25", 55},
        {"lea-400kv", "ZRS25", 75},                    {"apa-albie-mica", "ZRS33", 10},
        {"apa-albie-medie", "ZRS33", 30},
    };
    ASSERT_EQ(doc.presets.size(), std::size(asteptat));
    for (std::size_t i = 0; i < doc.presets.size(); ++i) {
        SCOPED_TRACE(asteptat[i].id);
        EXPECT_EQ(doc.presets[i].id, asteptat[i].id);
        EXPECT_EQ(doc.presets[i].codZRS, asteptat[i].cod);
        EXPECT_EQ(doc.presets[i].latimeTotalaM, asteptat[i].latime);
        EXPECT_FALSE(doc.presets[i].eticheta.empty());
        EXPECT_FALSE(doc.presets[i].eticheta_en.empty());
        EXPECT_FALSE(doc.presets[i].temei.empty());
        EXPECT_FALSE(doc.presets[i].temei_en.empty());
        EXPECT_EQ(doc.presets[i].badge.empty(), asteptat[i].id == "cf-siguranta");
        EXPECT_EQ(doc.presets[i].badge_en.empty(), asteptat[i].id == "cf-siguranta");
    }
    EXPECT_EQ(&PresetariZrs(), &doc);  // parsed once
}

TEST(PresetariZrs, spotChecksOfPresetTexts) {
    const auto& p = PresetariZrs().presets;
    EXPECT_EQ(p[1].eticheta, "Gaz transport >6 bar — protecție (219,1 < De ≤ 323,9 mm)");
    EXPECT_EQ(p[1].eticheta_en, "Gas transmission >6 bar — protection (219.1 < OD ≤ 323.9 mm)");
    EXPECT_EQ(p[1].temei,
              "Ordin ANRE 118/2013, anexa 9, tabelul A9.1 (3 m pe parte din ax, plus raza conductei)");
    EXPECT_EQ(p[1].temei_en,
              "ANRE Order 118/2013, annex 9, table A9.1 (3 m each side of the axis, plus the pipe radius)");
    EXPECT_EQ(p[1].badge, "Norma adaugă diametrul exterior al conductei la lățimea de aici, deci verifică diametrul");
    EXPECT_EQ(p[5].temei,
              "NTPEE-2018 art. 25 (Ordin ANRE 89/2018, mod. 2/2023): 0,5 m de la generatoarea exterioară");
    EXPECT_EQ(p[11].temei, "OUG 12/1998 art. 29 (100 m = MAXIMUL legal, nu valoare fixă)");
    EXPECT_EQ(p[13].temei, "NTE 003/04/00 + Norma tehnică 2007 (semi-lățime istorică 27,5 m)");
    EXPECT_EQ(p[14].temei_en, "NTE 003/04/00 + Norma tehnică 2007 (former half-width 37.5 m)");
    EXPECT_EQ(p[14].badge,
              "Lățimea fixă din tabel s-a abrogat la 1 iulie 2025 (Ordin ANRE 106/2023). Culoarul rămâne, lățimea se "
              "calculează pe fiecare deschidere și o confirmă operatorul");
    EXPECT_EQ(p[16].eticheta, "Curs de apă (albie 10–50 m) — protecție");
    EXPECT_EQ(p[16].temei, "Legea apelor 107/1996, Anexa 2 (15 m de la LIMITA albiei minore)");
    EXPECT_EQ(p[16].badge_en,
              "The norm measures from the edge of the minor riverbed, not from the axis — use the band from the outline "
              "where you have the edge; vocabulary code ZRS33 (another type) — the protection strip of the riverbed "
              "has no code of its own");
}

// The document is also read by other programs: its members must come in the documented order.
TEST(PresetariZrs, shippedDocumentKeepsMemberOrderForOtherReaders) {
    const std::string python = QV::Test::systemPython();
    QV_NEEDS(::QV::Test::missingPython(""));
    QV::Test::TempDir dir;
    QV::Test::writeFile(dir / "presets.json", std::string(detail::TextPresetariZrs()));
    const std::string script =
        "import json,sys\n"
        "d=json.load(open(sys.argv[1],encoding='utf-8'))\n"
        "full=['id','eticheta','eticheta_en','codZRS','latimeTotalaM','temei','temei_en','badge','badge_en']\n"
        "bad=[p['id'] for p in d['presets'] if list(p)!=(full[:7] if p['id']=='cf-siguranta' else full)]\n"
        "print(len(d['presets']), d['presets'][7]['latimeTotalaM'], '_comment' in d, bad)\n";
    QV::Test::writeFile(dir / "check.py", script);
    std::string out;
    ASSERT_EQ(QV::Test::runCommand(python + " " + (dir / "check.py").string() + " " +
                                       (dir / "presets.json").string(),
                                   &out),
              0);
    EXPECT_EQ(out, "17 44 True []\n");
}

TEST(PresetariZrs, resolvingRequests) {
    const DocumentPresetariZrs& doc = PresetariZrs();
    struct Case {
        const char* nume;
        json cerere;
        StarePreset stare;
        bool rezultat;
        std::string cod;
        double latime;
        bool dinPreset;
    } cases[] = {
        {"known preset with blanks", json{{"preset", "  drum-dn-protectie\t"}}, StarePreset::PresetGasit, true, "ZRS14",
         44, true},
        {"known preset, own width", json{{"preset", "drum-dn-protectie"}, {"widthMeters", 50}},
         StarePreset::PresetGasit, true, "ZRS14", 50, true},
        {"width 0 takes the preset's", json{{"preset", "lea-110kv"}, {"widthMeters", 0}}, StarePreset::PresetGasit,
         true, "ZRS25", 37, true},
        {"width as text is no width", json{{"preset", "lea-110kv"}, {"widthMeters", "50"}}, StarePreset::PresetGasit,
         true, "ZRS25", 37, true},
        {"negative width is no width", json{{"preset", "lea-110kv"}, {"widthMeters", -5.5}},
         StarePreset::PresetGasit, true, "ZRS25", 37, true},
        {"unknown preset ignores a valid code and width",
         json{{"preset", "nu-exista"}, {"zrsCode", "ZRS14"}, {"widthMeters", 10}}, StarePreset::PresetNecunoscut,
         false, "", 0, false},
        {"no preset, width 0", json{{"zrsCode", "ZRS14"}, {"widthMeters", 0}}, StarePreset::LatimeLipsa, false, "", 0,
         false},
        {"no preset, no code, no width", json::object(), StarePreset::LatimeLipsa, false, "", 0, false},
        {"no preset, blank code", json{{"zrsCode", "  "}, {"widthMeters", 5}}, StarePreset::CodLipsa, false, "", 0,
         false},
        {"explicit code and width", json{{"preset", " "}, {"zrsCode", " ZRS19 "}, {"widthMeters", 12.5}},
         StarePreset::PresetGasit, true, "ZRS19", 12.5, false},
        {"preset not a string", json{{"preset", 3}, {"zrsCode", "ZRS19"}, {"widthMeters", 2}},
         StarePreset::PresetGasit, true, "ZRS19", 2, false},
        {"not an object", json::array({1, 2}), StarePreset::LatimeLipsa, false, "", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nume);
        StarePreset stare = static_cast<StarePreset>(99);
        const auto r = PresetDinJson(c.cerere, doc, &stare);
        EXPECT_EQ(stare, c.stare);
        ASSERT_EQ(r.has_value(), c.rezultat);
        if (!r) continue;
        EXPECT_EQ(r->code, c.cod);
        EXPECT_EQ(r->widthMeters, c.latime);
        EXPECT_EQ(r->fromPreset, c.dinPreset);
        EXPECT_EQ(r->eticheta.empty(), !c.dinPreset);
        EXPECT_EQ(r->temei.empty(), !c.dinPreset);
    }
    EXPECT_TRUE(PresetDinJson(json{{"zrsCode", "ZRS1"}, {"widthMeters", 1}}, doc));  // no outcome pointer
}

TEST(PresetariZrs, presetTextsAreRomanianAndDuplicateIdsTakeTheLast) {
    DocumentPresetariZrs doc;
    doc.dataVerificare = "2025-01-01";
    doc.presets.push_back({"x", "prima", "ZRS01", 10, "t1", "", "first", "", ""});
    doc.presets.push_back({"x", "a doua", "ZRS02", 20, "t2", "", "second", "", ""});
    const auto r = PresetDinJson(json{{"preset", "x"}}, doc);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->code, "ZRS02");
    EXPECT_EQ(r->eticheta, "a doua");
    EXPECT_EQ(r->temei, "t2");
    EXPECT_EQ(r->widthMeters, 20);
}

TEST(PresetariZrs, prefillOfCorridorsAndBands) {
    const DocumentPresetariZrs& doc = PresetariZrs();
    const auto dn = PresetDinJson(json{{"preset", "drum-dn-protectie"}}, doc);
    ASSERT_TRUE(dn);
    const std::string distanta = "22 m față de ax, pe fiecare parte";
    EXPECT_EQ(AtributeZrs(*dn, false, doc),
              (json{{"Cod_ZRS", "ZRS14"},
                    {"Cod_ZRS_D", "ZRS14"},
                    {"Tip_ZRS_D", "Drum național — zonă de protecție — " + distanta},
                    {"Sursa_ZRS", "Act legislativ"},
                    {"Detalii_sursa_ZRS", "OG 43/1997, Anexa 1 (22 m pe parte din ax); " + distanta +
                                              ", lățime totală 44 m (verificat 2026-11-09)"}}));

    const auto apa = PresetDinJson(json{{"preset", "apa-albie-mica"}}, doc);
    ASSERT_TRUE(apa);
    const json banda = AtributeZrs(*apa, true, doc);
    EXPECT_EQ(banda["Tip_ZRS_D"], "Curs de apă (albie < 10 m) — protecție — 5 m față de limita exterioară");
    EXPECT_EQ(banda["Detalii_sursa_ZRS"],
              "Legea apelor 107/1996, Anexa 2 (5 m de la LIMITA albiei minore); 5 m față de limita exterioară a "
              "suprafeței (verificat 2026-11-09)");

    const auto lea = PresetDinJson(json{{"preset", "lea-110kv"}}, doc);
    ASSERT_TRUE(lea);
    EXPECT_EQ(AtributeZrs(*lea, false, doc)["Tip_ZRS_D"],
              "LEA 110 kV — culoar din tabelul vechi — 18.5 m față de ax, pe fiecare parte");

    const auto fara = PresetDinJson(json{{"zrsCode", "ZRS19"}, {"widthMeters", 8}}, doc);
    ASSERT_TRUE(fara);
    EXPECT_EQ(AtributeZrs(*fara, false, doc), (json{{"Cod_ZRS", "ZRS19"}, {"Cod_ZRS_D", "ZRS19"}}));
}

TEST(PresetariZrs, numberText) {
    struct Case {
        double v;
        std::string text;
    } cases[] = {
        {22, "22"},       {18.5, "18.5"}, {0.5, "0.5"},        {-3, "-3"},           {0, "0"},
        {-0.0, "0"},      {1e15, "1e+15"}, {999999999999999, "999999999999999"}, {0.1, "0.1"},
        {-1e15, "-1e+15"}, {27.5, "27.5"},
    };
    for (const Case& c : cases) EXPECT_EQ(NumarText(c.v), c.text) << c.v;
}
