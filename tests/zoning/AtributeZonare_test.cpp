#include "zoning/AtributeZonare.hpp"

#include <gtest/gtest.h>

#include <vector>

using namespace QV::Zonare;
using QV::Core::Model::AttributeMap;
using QV::Core::Model::AttributeValue;
using QV::Core::Model::Date;

namespace {

AttributeMap harta(std::initializer_list<std::pair<std::string, AttributeValue>> valori) {
    AttributeMap m;
    for (const auto& [k, v] : valori) m.set(k, v);
    return m;
}

std::string textDe(const AttributeMap& m, std::string_view nume) {
    const AttributeValue* v = m.find(nume);
    if (!v) return "<absent>";
    const auto* t = std::get_if<std::string>(v);
    return t ? *t : "<not text>";
}

// A type resolver that records its calls and answers "tip <code>".
struct RezolvitorInregistrat {
    std::vector<std::string> apeluri;
    RezolvitorCod functie() {
        return [this](std::string_view cod) -> std::optional<std::string> {
            apeluri.emplace_back(cod);
            return "tip " + std::string(cod);
        };
    }
};

}  // namespace

TEST(AtributeZonare, columnsOfEachLayer) {
    using V = std::vector<std::string_view>;
    struct Case {
        std::string_view strat, cod, tip;
        V secundare;
    } cases[] = {
        {"ZFPropusa", "Cod_ZF", "Tip_ZF", V{"Cod_SZF", "Tip_SZF", "HILUCS_N1", "Data_aprob", "Data_exp"}},
        {"ZFExistenta", "Cod_ZF", "Tip_ZF", V{"Cod_SZF", "Tip_SZF", "HILUCS_N1", "Data_exp"}},
        {"ZonaReglementareSuplimentara", "Cod_ZRS", "Tip_ZRS",
         V{"Cod_ZRS_D", "Tip_ZRS_D", "Sursa_ZRS", "Detalii_sursa_ZRS", "Data_aprob", "Data_exp"}},
        {"ReglementariUrbanisticePunct", "", "", V{"ID_RU", "Tip_RU", "Detaliu_RU"}},
        {"zfpropusa", "", "", V{}},
        {"CaiComunicatie", "", "", V{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.strat);
        EXPECT_EQ(ColoanaCod(c.strat), c.cod);
        EXPECT_EQ(ColoanaTip(c.strat), c.tip);
        const auto s = ColoaneSecundare(c.strat);
        EXPECT_EQ(V(s.begin(), s.end()), c.secundare);
    }
}

TEST(AtributeZonare, vocabularyOfColumns) {
    struct Case {
        std::string_view strat, coloana, vocabular;
    } cases[] = {
        {"ZFPropusa", "HILUCS_N1", "hilucs1validare"},
        {"ZFExistenta", "HILUCS_N1", "hilucs1validare"},
        {"ReglementariUrbanisticePunct", "Tip_RU", "tipru"},
        {"ZFPropusa", "Cod_ZF", "zfzrsvalidare"},
        {"ZFExistenta", "Cod_ZF", "zfzrsvalidare"},
        {"ZonaReglementareSuplimentara", "Cod_ZRS", "zfzrsvalidare"},
        {"ZonaReglementareSuplimentara", "Cod_ZF", ""},
        {"ZFPropusa", "Tip_ZF", ""},
        {"Alt", "HILUCS_N1", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VocabularColoana(c.strat, c.coloana), c.vocabular) << c.strat << " " << c.coloana;
}

TEST(AtributeZonare, dateText) {
    struct Case {
        AttributeValue valoare;
        std::string text;
    } cases[] = {
        {std::string(" \t2024-05-02\r\n"), "2024-05-02"},
        {std::string(" \t \n"), ""},
        {std::string("nu e o data"), "nu e o data"},
        {Date{2024, 5, 2}, "2024-05-02"},
        {Date{987, 1, 9}, "0987-01-09"},
        {Date{0, 5, 2}, ""},
        {Date{-1, 5, 2}, ""},
        {std::int64_t{20240502}, ""},
        {2024.5, ""},
        {true, ""},
        {std::monostate{}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(TextData(&c.valoare), c.text) << c.valoare.index();
    EXPECT_EQ(TextData(nullptr), "");
}

TEST(AtributeZonare, typeColumnWrittenOnlyWithResolverAndColumn) {
    AttributeMap m;
    AtributRegulamentar({}, "ZFPropusa", m, "ZF10");
    EXPECT_TRUE(m.empty());

    RezolvitorInregistrat r;
    AtributRegulamentar(r.functie(), "CaiComunicatie", m, "ZF10");
    EXPECT_TRUE(m.empty());
    EXPECT_TRUE(r.apeluri.empty());

    AtributRegulamentar(r.functie(), "ZonaReglementareSuplimentara", m, "ZRS05");
    EXPECT_EQ(textDe(m, "Tip_ZRS"), "tip ZRS05");

    // An empty answer is still written; no answer writes nothing.
    AtributRegulamentar([](std::string_view) { return std::optional<std::string>(""); }, "ZFPropusa", m, "ZF10");
    EXPECT_EQ(textDe(m, "Tip_ZF"), "");
    AtributRegulamentar([](std::string_view) { return std::optional<std::string>(); }, "ZFPropusa", m, "ZF11");
    EXPECT_EQ(textDe(m, "Tip_ZF"), "");
}

TEST(AtributeZonare, localSubZoneCodes) {
    struct Case {
        const char* nume;
        std::string_view strat, cod, suprascris, denumire;
        std::string tipSzfCurent;  // "" when absent
        bool cuRezolvitorSubzona;
        std::string codSzf, tipSzf, codZf, tipZf;  // "<absent>" when not written
    } cases[] = {
        {"local code classified by prefix", "ZFPropusa", "L1a", "", "Locuințe colective", "", false, "L1a",
         "Locuințe colective", "ZF11", "tip ZF11"},
        {"official override wins over the prefix", "ZFPropusa", "L1a", "ZF10", "Locuințe colective", "", false, "L1a",
         "Locuințe colective", "ZF10", "tip ZF10"},
        {"override that is not official is ignored", "ZFPropusa", "L1a", "zf10", "", "", false, "L1a", "L1a", "ZF11",
         "tip ZF11"},
        {"official code on a zone layer", "ZFExistenta", "ZF08", "", "Zonă mixtă", "", false, "<absent>", "<absent>",
         "ZF08", "tip ZF08"},
        {"code without a prefix row", "ZFPropusa", "XY", "", "", "", false, "XY", "XY", "<absent>", "<absent>"},
        {"name equal to the code falls to the current type", "ZFPropusa", "M2", "", "M2", "Mixt central", false, "M2",
         "Mixt central", "ZF08", "tip ZF08"},
        {"current type equal to the code is not kept", "ZFPropusa", "M2", "", "", "M2", false, "M2", "M2", "ZF08",
         "tip ZF08"},
        {"sub-zone resolver first", "ZFPropusa", "M2", "", "Zona M2", "", true, "M2", "subzona M2", "ZF08",
         "tip ZF08"},
        // A zone made without a name carries its layer's name: no type, the imported one stays.
        {"layer name as the zone name keeps the current type", "ZFPropusa", "V1a", "", "ZFPropusa", "Scuar", false, "V1a",
         "Scuar", "ZF14", "tip ZF14"},
        {"layer name as the zone name without a type gives the code", "ZFExistenta", "L1a", "", "ZFExistenta", "", false,
         "L1a", "L1a", "ZF11", "tip ZF11"},
        {"any code on the ZRS layer", "ZonaReglementareSuplimentara", "Z1", "", "", "", false, "<absent>", "<absent>",
         "<absent>", "<absent>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nume);
        AttributeMap m;
        if (!c.tipSzfCurent.empty()) m.set("Tip_SZF", c.tipSzfCurent);
        RezolvitorInregistrat tip;
        const RezolvitorCod subzona =
            c.cuRezolvitorSubzona ? RezolvitorCod([](std::string_view cod) -> std::optional<std::string> {
                return "subzona " + std::string(cod);
            })
                                  : RezolvitorCod{};
        SeteazaCod(c.strat, c.cod, m, tip.functie(), c.suprascris, subzona, c.denumire);
        EXPECT_EQ(textDe(m, "Cod_SZF"), c.codSzf);
        EXPECT_EQ(textDe(m, "Tip_SZF"), c.tipSzf);
        EXPECT_EQ(textDe(m, "Cod_ZF"), c.codZf);
        EXPECT_EQ(textDe(m, "Tip_ZF"), c.tipZf);
    }
}

TEST(AtributeZonare, zrsLayerTakesAnyCodeWithoutOfficialTest) {
    AttributeMap m;
    RezolvitorInregistrat tip;
    SeteazaCod("ZonaReglementareSuplimentara", "Z1", m, tip.functie(), "", {}, "");
    EXPECT_EQ(textDe(m, "Cod_ZRS"), "Z1");
    EXPECT_EQ(textDe(m, "Tip_ZRS"), "tip Z1");
    EXPECT_EQ(m.size(), 2u);
}

TEST(AtributeZonare, noCodeOrNoCodeColumnWritesNothing) {
    AttributeMap m;
    RezolvitorInregistrat tip;
    SeteazaCod("ZFPropusa", "", m, tip.functie(), "ZF10", {}, "x");
    SeteazaCod("ReglementariUrbanisticePunct", "L1", m, tip.functie(), "", {}, "x");
    EXPECT_TRUE(m.empty());
    EXPECT_TRUE(tip.apeluri.empty());
}

TEST(AtributeZonare, reservedZoneKeysBecomeColumns) {
    AttributeMap m = harta({{"zone:roomNoStr", std::string("L1a")},
                            {"zone:roomName", std::string("Locuințe colective")},
                            {"zone:codZfOverride", std::string("ZF10")},
                            {"Cod_ZF", std::string("ZF01")},
                            {"Alt", std::int64_t{4}}});
    AplicaAtribute("ZFPropusa", m, {}, {});
    const AttributeMap asteptat = harta({{"Alt", std::int64_t{4}},
                                         {"Cod_SZF", std::string("L1a")},
                                         {"Cod_ZF", std::string("ZF10")},
                                         {"Tip_SZF", std::string("Locuințe colective")}});
    EXPECT_EQ(m, asteptat);
}

TEST(AtributeZonare, reservedKeysNeverSurvive) {
    struct Case {
        const char* nume;
        AttributeMap intrare;
        AttributeMap iesire;
    } cases[] = {
        {"only a name", harta({{"zone:roomName", std::string("x")}, {"A", true}}), harta({{"A", true}})},
        {"empty number", harta({{"zone:roomNoStr", std::string()}, {"zone:codZfOverride", std::string("ZF10")}}),
         AttributeMap{}},
        {"number that is not text", harta({{"zone:roomNoStr", std::int64_t{12}}}), AttributeMap{}},
        {"neither number nor name: untouched", harta({{"zone:codZfOverride", std::string("ZF10")}}),
         harta({{"zone:codZfOverride", std::string("ZF10")}})},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.nume);
        AplicaAtribute("ZFPropusa", c.intrare, {}, {});
        EXPECT_EQ(c.intrare, c.iesire);
    }
}

TEST(AtributeZonare, datesCompletedWhenTheLayerAgrees) {
    const std::vector<AltObiect> doua{
        {"ZFPropusa", harta({{"Data_aprob", std::string("2024-05-02")}})},
        {"ZFPropusa", harta({{"Data_aprob", Date{2024, 5, 3}}})},
    };
    EXPECT_TRUE(CompleteazaAtribute("ZFPropusa", "", {}, nullptr, doua).empty());

    const std::vector<AltObiect> aceeasi{
        {"ZFPropusa", harta({{"Data_aprob", std::string("2024-05-02")}, {"Data_exp", std::string(" ")}})},
        {"ZFPropusa", harta({{"Data_aprob", Date{2024, 5, 2}}})},
        {"ZFExistenta", harta({{"Data_aprob", std::string("2020-01-01")}, {"Data_exp", std::string("2030-01-01")}})},
    };
    EXPECT_EQ(CompleteazaAtribute("ZFPropusa", "", {}, nullptr, aceeasi),
              harta({{"Data_aprob", std::string("2024-05-02")}}));

    // A value already there is kept (nothing returned for it).
    EXPECT_TRUE(CompleteazaAtribute("ZFPropusa", "", harta({{"Data_aprob", Date{2023, 1, 1}}}), nullptr, aceeasi)
                    .empty());

    // ZFExistenta has no approval date column.
    const std::vector<AltObiect> existente{
        {"ZFExistenta", harta({{"Data_aprob", std::string("2024-05-02")}, {"Data_exp", std::string("2030-01-01")}})}};
    EXPECT_EQ(CompleteazaAtribute("ZFExistenta", "", {}, nullptr, existente),
              harta({{"Data_exp", std::string("2030-01-01")}}));
}

TEST(AtributeZonare, defaultsOnlyWhenNoFeatureIsDated) {
    const AttributeMap implicite = harta({{"Data_aprob", std::string("2022-03-04")}, {"Data_exp", Date{2032, 3, 4}}});
    EXPECT_EQ(CompleteazaAtribute("ZonaReglementareSuplimentara", "", {}, &implicite, {}),
              harta({{"Data_aprob", std::string("2022-03-04")}, {"Data_exp", std::string("2032-03-04")}}));

    const std::vector<AltObiect> contradictorii{
        {"ZonaReglementareSuplimentara", harta({{"Data_aprob", std::string("2024-05-02")}})},
        {"ZonaReglementareSuplimentara", harta({{"Data_aprob", std::string("2024-05-03")}})},
    };
    EXPECT_EQ(CompleteazaAtribute("ZonaReglementareSuplimentara", "", {}, &implicite, contradictorii),
              harta({{"Data_exp", std::string("2032-03-04")}}));
}

TEST(AtributeZonare, onlyRealCalendarDatesAreWritten) {
    struct Case {
        std::string candidat;
        bool scris;
    } cases[] = {
        {"2024-05-02", true},  {"2024-02-29", true},  {"2000-02-29", true},  {"2023-02-28", true},
        {"2024-12-31", true},  {"2024-01-31", true},  {"2023-02-29", false}, {"1900-02-29", false},
        {"2024-02-30", false}, {"2024-02-31", false}, {"2024-04-31", false}, {"2024-06-31", false},
        {"2024-09-31", false}, {"2024-11-31", false}, {"2024-13-01", false}, {"2024-00-10", false},
        {"2024-01-00", false}, {"2024-01-32", false}, {"2024-5-2", false},   {"2024/05/02", false},
        {"2024-05-0a", false}, {"20240502", false},   {"2024-05-021", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.candidat);
        const std::vector<AltObiect> alte{{"ZFPropusa", harta({{"Data_exp", c.candidat}})}};
        const AttributeMap r = CompleteazaAtribute("ZFPropusa", "", {}, nullptr, alte);
        EXPECT_EQ(r.find("Data_exp") != nullptr, c.scris);
        // The same rule for a candidate from the defaults.
        const AttributeMap implicite = harta({{"Data_aprob", c.candidat}});
        EXPECT_EQ(CompleteazaAtribute("ZFPropusa", "", {}, &implicite, {}).find("Data_aprob") != nullptr, c.scris);
    }
}

TEST(AtributeZonare, landUseClassFromZonesOfTheSameCode) {
    const std::vector<AltObiect> alte{
        {"ZFExistenta", harta({{"Cod_ZF", std::string("ZF11")}, {"HILUCS_N1", std::string("5_ResidentialUse")}})},
        {"ZFPropusa", harta({{"Cod_ZF", std::string("ZF10")}, {"HILUCS_N1", std::string("3_TertiaryProduction")}})},
        {"CaiComunicatie", harta({{"Cod_ZF", std::string("ZF11")}, {"HILUCS_N1", std::string("altceva")}})},
    };
    EXPECT_EQ(CompleteazaAtribute("ZFPropusa", "ZF11", {}, nullptr, alte),
              harta({{"HILUCS_N1", std::string("5_ResidentialUse")}}));
    EXPECT_TRUE(CompleteazaAtribute("ZFPropusa", "", {}, nullptr, alte).empty());
    EXPECT_TRUE(CompleteazaAtribute("ZFPropusa", "zf11", {}, nullptr, alte).empty());  // exact code
    EXPECT_TRUE(CompleteazaAtribute("ZFPropusa", "ZF11", harta({{"HILUCS_N1", std::string("1_Primary")}}), nullptr,
                                    alte)
                    .empty());
    EXPECT_TRUE(CompleteazaAtribute("ZonaReglementareSuplimentara", "ZF11", {}, nullptr, alte).empty());

    std::vector<AltObiect> doua = alte;
    doua.push_back({"ZFPropusa", harta({{"Cod_ZF", std::string("ZF11")}, {"HILUCS_N1", std::string("6_Other")}})});
    EXPECT_TRUE(CompleteazaAtribute("ZFPropusa", "ZF11", {}, nullptr, doua).empty());
}
