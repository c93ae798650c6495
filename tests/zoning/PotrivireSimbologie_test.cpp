#include "zoning/PotrivireSimbologie.hpp"

#include <gtest/gtest.h>

#include <map>

#include "zoning/detail/TabelSubtipuri.hpp"

using namespace QV::Simbologie;
using QV::Core::Model::AttributeMap;
using QV::Core::Model::AttributeValue;

namespace {

AttributeMap harta(std::initializer_list<std::pair<std::string, std::string>> valori) {
    AttributeMap m;
    for (const auto& [k, v] : valori) m.set(k, v);
    return m;
}

}  // namespace

TEST(PotrivireSimbologie, subtypeTableHas78RowsByLayerAndColumn) {
    const auto tabel = TabelSubtipuri();
    ASSERT_EQ(tabel.size(), 78u);
    struct Bloc {
        std::string_view strat, coloana, vocabular;
        std::size_t randuri;
    } blocuri[] = {
        {"ReteleTehnicoEdilitare", "Subtip_RTE", "subtiprte", 22},
        {"ReteleTehnicoEdilitare", "Tip_RTE", "tiprte", 7},
        {"CaiComunicatie", "Subtip_CCom", "subtipccom", 13},
        {"CaiComunicatie", "Tip_CCom", "tipreteacc", 3},
        {"ZonaReglementareSuplimentara", "Cod_ZRS", "zfzrsvalidare", 33},
    };
    std::size_t i = 0;
    for (const Bloc& b : blocuri)
        for (std::size_t k = 0; k < b.randuri; ++k, ++i) {
            SCOPED_TRACE(i + 1);
            EXPECT_EQ(tabel[i].strat, b.strat);
            EXPECT_EQ(tabel[i].coloana, b.coloana);
            EXPECT_EQ(tabel[i].vocabular, b.vocabular);
        }
    // ZRS rows are ZRS01 to ZRS33 in order.
    for (int z = 1; z <= 33; ++z) {
        char cod[8];
        std::snprintf(cod, sizeof cod, "ZRS%02d", z);
        EXPECT_EQ(tabel[45 + static_cast<std::size_t>(z) - 1].valoare, cod);
    }
}

TEST(PotrivireSimbologie, everyKeyOfTheSubtypeAndDetailTablesIsASymbologyRow) {
    const auto detalii = detail::DetaliiSubtip();
    ASSERT_EQ(detalii.size(), 18u);
    for (const DetaliuSubtip& d : detalii) EXPECT_NE(CautaDupaCheie(d.cheie), nullptr) << d.cheie;
    std::size_t fel2 = 0;
    for (const SubtipRetea& r : TabelSubtipuri()) {
        SCOPED_TRACE(r.valoare);
        if (r.fel == 1) {
            EXPECT_NE(CautaDupaCheie(r.cheie), nullptr);
            EXPECT_TRUE(r.motiv.empty());
        } else {
            ASSERT_EQ(r.fel, 2);
            ++fel2;
            EXPECT_TRUE(r.cheie.empty());
            EXPECT_FALSE(r.motiv.empty());
        }
        EXPECT_EQ(r.numarDetalii == 0, r.coloanaDetaliu.empty());
        EXPECT_LE(r.primulDetaliu + r.numarDetalii, detalii.size());
    }
    EXPECT_EQ(fel2, 15u);
}

TEST(PotrivireSimbologie, spotChecksOfSubtypeRows) {
    const auto t = TabelSubtipuri();
    EXPECT_EQ(t[8].valoare, "Linie electrică aeriană pentru transport");
    EXPECT_EQ(t[8].coloanaDetaliu, "Capacitate_RTE");
    EXPECT_EQ(t[8].primulDetaliu, 0u);
    EXPECT_EQ(t[8].numarDetalii, 2u);
    EXPECT_EQ(t[49].valoare, "ZRS05");
    EXPECT_EQ(t[49].coloanaDetaliu, "Tip_ZRS_D");
    EXPECT_EQ(t[49].primulDetaliu, 6u);
    EXPECT_EQ(t[49].numarDetalii, 4u);
    EXPECT_EQ(t[56].valoare, "ZRS12");
    EXPECT_EQ(t[56].primulDetaliu, 10u);
    EXPECT_EQ(t[56].numarDetalii, 6u);
    EXPECT_EQ(t[77].motiv,
              "\xE2\x80\x9E" "Alt tip de zonă de reglementare suplimentară\xE2\x80\x9D nu are o reprezentare în "
              "standardul grafic; zona rămâne cu creionul stratului.");
    EXPECT_EQ(t[41].valoare, "Alte categorii de căi de comunicație");
    EXPECT_EQ(t[44].valoare, "Alte categorii de căi de comunicație");
    EXPECT_EQ(t[23].motiv,
              "Tipul e familia rețelei: ordinul are canalizarea menajeră, pluvială și unitară; intrarea o alege "
              "subtipul.");
}

TEST(PotrivireSimbologie, normalisedKey) {
    struct Case {
        std::string_view text, cheie;
    } cases[] = {
        {"Conductă de aducțiune", "conducta de aductiune"},
        {"CONDUCTĂ DE ADUCȚIUNE", "conducta de aductiune"},
        {"ÂâÎîȘșŞşȚțŢţĂă", "aaiissssttttaa"},
        {"  \t Propus\r\n", "propus"},
        {"a  b", "a  b"},                      // inner blanks stay
        {"x\xE2\x80\x94y", "xy"},              // a three-byte character goes whole
        {"x\xF0\x9F\x98\x80y", "xy"},          // four bytes
        {"x\xC3\xA9y", "xy"},                  // é is not Romanian: dropped
        {"x\x80y", "xy"},                      // stray continuation byte
        {"x\xE2\x80", "x"},                    // cut-off sequence at the end
        {"x\xE2y", "xy"},                      // lead byte without its continuation bytes
        {"\xC8", ""},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(CheieNormalizata(c.text), c.cheie) << c.text;
}

TEST(PotrivireSimbologie, tokensAndDetailMatch) {
    using V = std::vector<std::string>;
    EXPECT_EQ(SubtipuriRetea("LEA 400kV"), (V{"lea", "400", "kv"}));
    EXPECT_EQ(SubtipuriRetea("20 kV"), (V{"20", "kv"}));
    EXPECT_EQ(SubtipuriRetea("Grupa A, grupa a"), (V{"grupa", "a", "grupa", "a"}));
    EXPECT_EQ(SubtipuriRetea("-- "), V{});

    EXPECT_TRUE(PotrivireSubtip({"grupa a", ""}, SubtipuriRetea("Zonă de protecție monument istoric grupa A")));
    EXPECT_FALSE(PotrivireSubtip({"grupa a", ""}, SubtipuriRetea("grupa B")));
    EXPECT_FALSE(PotrivireSubtip({"20", ""}, SubtipuriRetea("220 kV")));
    EXPECT_TRUE(PotrivireSubtip({"20", ""}, SubtipuriRetea("LES20kV")));
    EXPECT_FALSE(PotrivireSubtip({"400", ""}, {}));
}

TEST(PotrivireSimbologie, matchingFeatures) {
    struct Case {
        const char* nume;
        std::string_view strat;
        AttributeMap atribute;
        std::int32_t fel;
        const char* cheie;  // nullptr: no row
        bool propus;
        std::string_view stil;
        std::int32_t creion;
    } cases[] = {
        {"overhead transport line at 400 kV", "ReteleTehnicoEdilitare",
         harta({{"Subtip_RTE", "linie electrică aeriană pentru transport"}, {"Capacitate_RTE", "400 kV"}}), 1,
         "retele/linie-electrica-aeriana-400-kv-pentru-transport", false, "linie:plina:LEA", 219},
        {"220kV written together", "ReteleTehnicoEdilitare",
         harta({{"Subtip_RTE", "Linie electrică aeriană pentru transport"}, {"Capacitate_RTE", "220kV"}}), 1,
         "retele/linie-electrica-aeriana-220-kv-pentru-transport", false, "linie:plina:LEA", 220},
        {"no capacity: the row's own key", "ReteleTehnicoEdilitare",
         harta({{"Subtip_RTE", "Linie electrică aeriană pentru transport"}}), 1,
         "retele/linie-electrica-aeriana-220-kv-pentru-transport", false, "linie:plina:LEA", 220},
        {"20 is not 220", "ReteleTehnicoEdilitare",
         harta({{"Subtip_RTE", "Linie electrică aeriană pentru distribuție"}, {"Capacitate_RTE", "220 kV"}}), 1,
         "retele/linie-electrica-aeriana-20-kv-pentru-distributie", false, "linie:plina:LEA", 222},
        {"proposed stage", "ReteleTehnicoEdilitare",
         harta({{"Subtip_RTE", "Linie electrică aeriană pentru distribuție"},
                {"Capacitate_RTE", "220 kV"},
                {"Stadiu_RTE", "Propus"}}),
         1, "retele/linie-electrica-aeriana-20-kv-pentru-distributie", true, "linie:intrerupta:LEA", 222},
        {"type without subtype has no representation", "ReteleTehnicoEdilitare",
         harta({{"Tip_RTE", "Rețea canalizare"}}), 2, nullptr, false, "", 0},
        {"subtype decides before type", "ReteleTehnicoEdilitare",
         harta({{"Tip_RTE", "Rețea canalizare"}, {"Subtip_RTE", "Rețea de termoficare subterană"}}), 1,
         "retele/retea-de-termoficare-subterana", false, "linie:plina:T", 208},
        {"unknown subtype falls to the type", "ReteleTehnicoEdilitare",
         harta({{"Subtip_RTE", "ceva"}, {"Tip_RTE", "Rețea canalizare"}}), 2, nullptr, false, "", 0},
        {"monument group A", "ZonaReglementareSuplimentara",
         harta({{"Cod_ZRS", "ZRS05"}, {"Tip_ZRS_D", "Zonă de protecție monument istoric grupa A"}}), 1,
         "protectie/zona-de-protectie-monument-istoric-grupa-a", false, "contur", 183},
        {"world heritage", "ZonaReglementareSuplimentara",
         harta({{"Cod_ZRS", "ZRS05"},
                {"Tip_ZRS_D", "Zonă de protecție monument istoric înscris în Lista Patrimoniului Mondial"}}),
         1, "protectie/zona-de-protectie-monument-istoric-inscris-in-lista-patrimoniului-mondial", false, "contur",
         182},
        {"ZRS05 without detail: its own key", "ZonaReglementareSuplimentara", harta({{"Cod_ZRS", "ZRS05"}}), 1,
         "protectie/zona-de-protectie-monument-istoric-grupa-b", false, "contur", 184},
        {"ZRS12 naming gas", "ZonaReglementareSuplimentara",
         harta({{"Cod_ZRS", "ZRS12"}, {"Tip_ZRS_D", "Protecție conductă de gaze"}}), 1,
         "protectie/zona-de-protectie-transport-si-alimentare-cu-gaze-naturale", false, "linie:punct-linie", 208},
        {"ZRS12 without detail", "ZonaReglementareSuplimentara", harta({{"Cod_ZRS", "ZRS12"}}), 2, nullptr, false,
         "", 0},
        {"ZRS07 is the central zone row", "ZonaReglementareSuplimentara", harta({{"Cod_ZRS", "ZRS07"}}), 1, "ZF07",
         false, "contur", 181},
        {"ZRS is never proposed", "ZonaReglementareSuplimentara",
         harta({{"Cod_ZRS", "ZRS13"}, {"Tip_ZRS_D", "siguranta"}, {"Stadiu_RTE", "propus"}}), 1,
         "protectie/zona-de-siguranta-cai-de-comunicatii-circulatii-feroviare", false, "linie:punct-linie", 195},
        {"other case of the attribute name", "CaiComunicatie", harta({{"subtip_ccom", "AUTOSTRADA"}}), 1,
         "cai/autostrada", false, "linie:plina", 225},
        {"proposed road", "CaiComunicatie",
         harta({{"Subtip_CCom", "Drum comunal"}, {"STADIU_CCOM", " propus "}}), 1, "cai/drum-comunal", true,
         "linie:intrerupta", 229},
        {"proposed railway keeps its style", "CaiComunicatie",
         harta({{"Subtip_CCom", "Cale ferată electrificată"}, {"Stadiu_CCom", "propus"}}), 1,
         "cai/cale-ferata-electrificata", true, "linie:cale-ferata", 201},
        {"two inner blanks do not match one", "CaiComunicatie", harta({{"Subtip_CCom", "Drum  comunal"}}), 0,
         nullptr, false, "", 0},
        {"empty value", "CaiComunicatie", harta({{"Subtip_CCom", ""}}), 0, nullptr, false, "", 0},
        {"layer without subtypes", "ZFPropusa", harta({{"Subtip_CCom", "Drum comunal"}}), 0, nullptr, false, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nume);
        const RezultatSubtip r = RandPentruObiect(c.strat, c.atribute);
        EXPECT_EQ(r.fel, c.fel);
        if (c.cheie) {
            ASSERT_NE(r.rand, nullptr);
            EXPECT_EQ(r.rand->cheie, c.cheie);
        } else {
            EXPECT_EQ(r.rand, nullptr);
        }
        EXPECT_EQ(r.propus, c.propus);
        EXPECT_EQ(NumeRezultat(r), c.stil);
        EXPECT_EQ(CreionRezultat(r), c.creion);
    }
}

TEST(PotrivireSimbologie, resultCarriesSubtypeAndReason) {
    const RezultatSubtip r = RandPentruObiect("ReteleTehnicoEdilitare", harta({{"Tip_RTE", "rețea canalizare"}}));
    EXPECT_EQ(r.subtip, "Rețea canalizare");
    EXPECT_EQ(r.motiv, TabelSubtipuri()[23].motiv);

    const RezultatSubtip zrs12 = RandPentruObiect("ZonaReglementareSuplimentara", harta({{"Cod_ZRS", "ZRS12"}}));
    EXPECT_EQ(zrs12.motiv, TabelSubtipuri()[56].motiv);

    AttributeMap neText;
    neText.set("Cod_ZRS", std::int64_t{5});
    EXPECT_EQ(RandPentruObiect("ZonaReglementareSuplimentara", neText).fel, 0);
}

TEST(PotrivireSimbologie, fillsOnlyForHatchedRows) {
    const auto alunecari =
        UmplereDinStrat("ZonaReglementareSuplimentara", harta({{"Cod_ZRS", "ZRS06"}}));
    ASSERT_TRUE(alunecari);
    EXPECT_EQ(alunecari->nume, "QV 1022 \xC2\xB7 Zonă cu risc de alunecări");
    EXPECT_EQ(alunecari->culoare, (Rgb{0x8E, 0x91, 0x91}));

    const auto natura = UmplereDinStrat("ZonaReglementareSuplimentara", harta({{"Cod_ZRS", "ZRS01"}}));
    ASSERT_TRUE(natura);
    EXPECT_EQ(natura->nume, "QV 1022 \xC2\xB7 Arie naturală de interes comunitar (Natura 2000: SCI, SPA, SAC)");

    EXPECT_FALSE(UmplereDinStrat("ZonaReglementareSuplimentara", harta({{"Cod_ZRS", "ZRS08"}})));  // a line
    EXPECT_FALSE(UmplereDinStrat("ZonaReglementareSuplimentara", harta({{"Cod_ZRS", "ZRS23"}})));  // kind 2
    EXPECT_FALSE(UmplereDinStrat("CaiComunicatie", harta({{"Subtip_CCom", "Autostradă"}})));
    EXPECT_FALSE(UmplereDinStrat("ZFPropusa", harta({{"Cod_ZRS", "ZRS06"}})));  // not a subtype layer
}

TEST(PotrivireSimbologie, intravilanLimitsAndSubtypeLayers) {
    struct Case {
        std::string_view strat;
        AttributeMap atribute;
        std::int32_t creion;
        std::string_view stil;
    } cases[] = {
        {"LimitaIntravilanExistenta", {}, 181, "linie:plina"},
        {"LimitaIntravilanPropusa", harta({{"Cod_ZRS", "ZRS05"}, {"Stadiu_RTE", "existent"}}), 181,
         "linie:intrerupta"},
        {"CaiComunicatie", harta({{"Subtip_CCom", "Drum național"}, {"Stadiu_CCom", "Propus"}}), 227,
         "linie:intrerupta"},
        {"ZonaReglementareSuplimentara", harta({{"Cod_ZRS", "ZRS23"}}), 0, ""},
        {"ZFPropusa", {}, 0, ""},
        {"limitaintravilanpropusa", {}, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.strat);
        EXPECT_EQ(CreionLimitaIntravilan(c.strat, c.atribute), c.creion);
        EXPECT_EQ(NumeLimitaIntravilan(c.strat, c.atribute), c.stil);
    }
    EXPECT_TRUE(EsteStratCuSubtip("CaiComunicatie"));
    EXPECT_FALSE(EsteStratCuSubtip("LimitaIntravilanPropusa"));
}
