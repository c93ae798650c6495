#include "zoning/Simbologie.hpp"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

using namespace QV::Simbologie;

namespace {

Rgb hex(unsigned v) {
    return Rgb{static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
}

}  // namespace

TEST(Simbologie, tableHas150RowsInEightGroupsInFixedOrder) {
    const auto tabel = Tabel();
    ASSERT_EQ(tabel.size(), 150u);
    const std::vector<std::pair<std::string, std::size_t>> grupuri{
        {"zonificare", 23}, {"folosinta", 6},   {"protectie", 39},  {"retele", 40},
        {"proprietate", 13}, {"cai", 19},       {"hidrografie", 4}, {"limite", 6}};
    std::size_t i = 0;
    for (const auto& [grup, numar] : grupuri)
        for (std::size_t k = 0; k < numar; ++k, ++i) EXPECT_EQ(tabel[i].grup, grup) << "row " << i;
}

TEST(Simbologie, rowsKeepTheTableInvariants) {
    std::set<std::string_view> chei;
    for (const Rand& r : Tabel()) {
        EXPECT_TRUE(chei.insert(r.cheie).second) << "duplicate key " << r.cheie;
        if (r.grup == "zonificare") {
            const std::string cheie = r.varianta.empty() ? std::string(r.cod)
                                                         : std::string(r.cod) + ":" + std::string(r.varianta);
            EXPECT_EQ(r.cheie, cheie);
            EXPECT_EQ(r.creionPropus, 0) << r.cheie;
        } else {
            EXPECT_TRUE(r.cheie.starts_with(std::string(r.grup) + "/")) << r.cheie;
            EXPECT_TRUE(r.cod.empty() && r.varianta.empty()) << r.cheie;
        }
        EXPECT_EQ(r.areCuloare, r.cheie != "ZF08") << r.cheie;
        EXPECT_EQ(r.implicitPentruCod, r.cheie == "ZF06:rutiera") << r.cheie;
        EXPECT_FALSE(r.denumire.empty()) << r.cheie;
        EXPECT_FALSE(r.stil.empty()) << r.cheie;
        // A proposed pen always comes with a proposed style.
        if (r.creionPropus != 0) {
            EXPECT_FALSE(r.stilPropus.empty()) << r.cheie;
        }
    }
}

TEST(Simbologie, spotChecksOfTranscribedRows) {
    struct Case {
        std::string_view cheie;
        std::string_view cod, varianta, denumire, stil;
        bool areCuloare;
        unsigned culoare;
        std::int32_t creion, creionPropus;
        std::string_view stilPropus;
    } cases[] = {
        {"ZF01", "ZF01", "", "Zonă aflată permanent sub ape", "umplere", true, 0x3E5F7E, 0, 0, ""},
        {"ZF06:aeriana", "ZF06", "aeriana", "Căi de comunicație aeriană și amenajări aferente", "umplere", true,
         0xC2E8F1, 0, 0, ""},
        {"ZF07", "ZF07", "", "Zonă centrală (poate include mai multe zone funcționale)", "contur", true, 0xA40000,
         181, 0, ""},
        {"ZF08", "ZF08", "", "Zonă mixtă", "benzi", false, 0, 0, 0, ""},
        {"ZF11:semicolective", "ZF11", "semicolective",
         "Zonă locuințe semicolective sau cu puține apartamente și funcțiuni complementare", "umplere", true,
         0xF9C12C, 0, 0, ""},
        {"ZF18", "ZF18", "", "Alte zone definite de specificul teritoriului", "umplere", true, 0x9AA0A6, 0, 0, ""},
        {"folosinta/pasuni", "", "", "Pășuni", "umplere", true, 0xAB8D00, 0, 0, ""},
        {"protectie/monument-istoric-grupa-a", "", "", "Monument istoric – grupa A", "simbol:patrat-romb-patrat", true,
         0xF14249, 188, 0, ""},
        {"protectie/zona-de-protectie-siguranta-obiective-de-tip-seveso-declarate-cf-directivei-seveso-ii", "", "",
         "Zonă de protecție/ siguranță obiective de tip SEVESO (declarate cf. Directivei SEVESO II)", "linie:punct-linie",
         true, 0xA40000, 181, 0, ""},
        {"protectie/arie-naturala-protejata-de-interes-local-judetean", "", "",
         "Arie naturală protejată de interes local/județean", "hasura:buline", true, 0xA6A6A6, 0, 0, ""},
        {"retele/captari-de-apa-subterana", "", "", "Captări de apă subterană", "simbol:cercuri-pline-pe-linie", true,
         0x48B9D5, 205, 205, "simbol:cercuri-goale-pe-linie"},
        {"retele/posturi-transformare-mt-jt-in-cabina-metalica", "", "",
         "Posturi transformare MT/JT - În cabină metalică", "simbol:patrat-cu-triunghi:PT", true, 0x299926, 220, 0,
         "lipsa-in-ordin"},
        {"retele/centrala-termina-de-cuartal-ct", "", "", "Centrală termină de cuartal (CT)", "simbol:romb-jumatate",
         true, 0xFF840B, 208, 208, "simbol:romb-gol"},
        {"retele/retea-de-distributie-gaze-naturale", "", "", "Rețea de distribuție gaze naturale", "linie:plina:G",
         true, 0xFF840B, 208, 208, "linie:intrerupta:G"},
        {"proprietate/terenuri-ce-se-intentioneaza-a-fi-trecute-in-domeniul-privat-al-unitatilor-administrative-"
         "teritoriale",
         "", "", "Terenuri ce se intenționează a fi trecute în domeniul privat al unităților administrative teritoriale",
         "hasura:romburi", true, 0x2B2A29, 0, 0, ""},
        {"cai/gara-statie-de-cale-ferata", "", "", "Gară/stație de cale ferată", "simbol:cerc-tren", true, 0x2B2A29,
         201, 235, "simbol:cerc-tren"},
        {"cai/cale-ferata-neelectrificata", "", "", "Cale ferată neelectrificată", "linie:cale-ferata", true, 0x828282,
         234, 0, ""},
        {"hidrografie/curs-de-apa-nepermanent-torent", "", "", "Curs de apă nepermanent (torent)", "linie:intrerupta",
         true, 0x7FBFFF, 237, 0, ""},
        {"limite/limita-teritoriului-national", "", "", "Limita teritoriului național", "linie:tripla", true, 0x3B3A3A,
         240, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cheie);
        const Rand* r = CautaDupaCheie(c.cheie);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->cod, c.cod);
        EXPECT_EQ(r->varianta, c.varianta);
        EXPECT_EQ(r->denumire, c.denumire);
        EXPECT_EQ(r->stil, c.stil);
        EXPECT_EQ(r->areCuloare, c.areCuloare);
        if (c.areCuloare) {
            EXPECT_EQ(r->culoare, hex(c.culoare));
        }
        EXPECT_EQ(r->creion, c.creion);
        EXPECT_EQ(r->creionPropus, c.creionPropus);
        EXPECT_EQ(r->stilPropus, c.stilPropus);
    }
}

TEST(Simbologie, namesKeepTheirExactBytes) {
    // En dash in the monument names, comma-below letters (not cedilla) in "ț" and "ș".
    EXPECT_EQ(CautaDupaCheie("protectie/monument-istoric-grupa-b")->denumire,
              "Monument istoric \xE2\x80\x93 grupa B");
    EXPECT_EQ(CautaDupaCheie("ZF10")->denumire, "Zon\xC4\x83 comer\xC8\x9B \xC8\x99i servicii");
}

TEST(Simbologie, penPaletteHas60PensLabelledByTheirFirstRow) {
    const PaletaCreioane paleta = TabelCreioane();
    EXPECT_EQ(paleta.primulCreion, 181);
    EXPECT_EQ(paleta.ultimulCreion, 255);
    ASSERT_EQ(paleta.intrari.size(), 60u);
    for (std::size_t i = 0; i < paleta.intrari.size(); ++i)
        EXPECT_EQ(paleta.intrari[i].numar, static_cast<std::int32_t>(181 + i));

    // Every row's pen has the row's colour and the pen is labelled with the first row using it;
    // the railway station's proposed pen 235 is the one pen with a colour of its own.
    std::map<std::int32_t, const Creion*> dupaNumar;
    for (const Creion& c : paleta.intrari) dupaNumar[c.numar] = &c;
    std::map<std::int32_t, std::string_view> primul;
    for (const Rand& r : Tabel()) {
        if (r.creion == 0) continue;
        ASSERT_TRUE(dupaNumar.contains(r.creion)) << r.cheie;
        EXPECT_EQ(dupaNumar[r.creion]->culoare, r.culoare) << r.cheie;
        primul.try_emplace(r.creion, r.cheie);
    }
    for (const Creion& c : paleta.intrari) {
        if (c.numar == 235) continue;
        EXPECT_EQ(c.eticheta, primul[c.numar]) << c.numar;
    }
    const Creion& gara = *dupaNumar[235];
    EXPECT_EQ(gara.culoare, hex(0xF04248));
    EXPECT_EQ(gara.eticheta, "cai/gara-statie-de-cale-ferata:propus");
    EXPECT_EQ(CautaDupaCheie("cai/gara-statie-de-cale-ferata")->creionPropus, 235);
}

TEST(Simbologie, lookupByKeyAndPen) {
    const Rand* r = CautaDupaCheie("limite/limita-teritoriului-intravilan-existent");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->stil, "linie:plina");
    EXPECT_EQ(r->creion, 181);
    EXPECT_EQ(CautaDupaCheie(""), nullptr);
    EXPECT_EQ(CautaDupaCheie("zf07"), nullptr);
    EXPECT_EQ(CautaDupaCheie("limite/limita-teritoriului-intravilan-existent "), nullptr);

    EXPECT_EQ(CreionDupaCheie("ZF07"), 181);
    EXPECT_EQ(CreionDupaCheie("ZF10"), 0);  // fills have no pen
    EXPECT_EQ(CreionDupaCheie(""), 0);
    EXPECT_EQ(CreionDupaCheie("nu-exista"), 0);
}

TEST(Simbologie, lookupByCodeReadsTheHousingVariant) {
    struct Case {
        std::string_view cod, text;
        const char* cheie;  // nullptr: no row
    } cases[] = {
        {"ZF11", "Locuințe colective", "ZF11:colective"},
        {"ZF11", "locuințe cu puține apartamente", "ZF11:semicolective"},
        {"ZF11", "individuale și colective", "ZF11:individuale"},  // contradictory: first row
        {"ZF11", "semi colective", "ZF11:semicolective"},
        {"ZF11", "semi-colective", "ZF11:semicolective"},
        {"ZF11", "Locuinte SEMICOLECTIVE", "ZF11:semicolective"},
        {"ZF11", "", "ZF11:individuale"},
        {"ZF11", "locuințe individuale", "ZF11:individuale"},
        {"ZF06", "feroviara", "ZF06:rutiera"},  // no text yields a transport variant
        {"ZF06", "", "ZF06:rutiera"},
        {"ZF10", "colective", "ZF10"},
        {"zf10", "", nullptr},  // codes are compared exactly
        {"ZF19", "", nullptr},
        {"", "colective", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.cod) + " / " + std::string(c.text));
        const Rand* r = Cauta(c.cod, c.text);
        if (!c.cheie) {
            EXPECT_EQ(r, nullptr);
        } else {
            ASSERT_NE(r, nullptr);
            EXPECT_EQ(r->cheie, c.cheie);
        }
    }
}

TEST(Simbologie, housingVariantOfText) {
    struct Case {
        std::string_view text;
        const char* varianta;  // nullptr: none
    } cases[] = {
        {"blocuri colective", "colective"},
        {"colectivă", "colective"},  // the ă ends the word, leaving "colectiv"
        {"Colectivelor", "colective"},
        {"locuinte individuala", "individuale"},
        {"semicolectiva", "semicolective"},
        {"semi individuale", "individuale"},       // "semi" only joins the collective family
        {"putine apartamente", "semicolective"},
        {"apartamente putine", nullptr},
        {"colective individuale semicolective", "semicolective"},  // a semi mark always wins
        {"colective individuale", nullptr},
        {"colectivitate", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto v = VariantaLocuinte(c.text);
        if (!c.varianta) {
            EXPECT_FALSE(v.has_value());
        } else {
            ASSERT_TRUE(v.has_value());
            EXPECT_EQ(*v, c.varianta);
        }
    }
}

TEST(Simbologie, wordsFoldTOnlyAndCutAtOtherBytes) {
    struct Case {
        std::string_view text;
        std::vector<std::string> cuvinte;
    } cases[] = {
        {"puține", {"putine"}},
        {"pu\xC5\xA3ine", {"putine"}},           // cedilla form
        {"colectivă", {"colectiv"}},             // ă ends the word
        {"semi-colective", {"semi", "colective"}},
        {"Zona L1a", {"zona", "l1a"}},
        {"  ", {}},
        {"ab\xC8", {"ab"}},                      // a lead byte cut off at the end
        {"\xC8\x9A" "ABC", {"tabc"}},
        {"a\xC8\x99" "b", {"a", "b"}},           // ș is not folded here
    };
    for (const Case& c : cases) EXPECT_EQ(Cuvinte(c.text), c.cuvinte) << c.text;
}

TEST(Simbologie, prefixIsElevenBytes) {
    EXPECT_EQ(Prefix().size(), 11u);
    EXPECT_EQ(Prefix(), "QV 1022 \xC2\xB7 ");
    EXPECT_EQ(NumeCuPrefix("triplă"), "QV 1022 \xC2\xB7 tripl\xC4\x83");
    EXPECT_EQ(NumeCuPrefix(""), Prefix());
}
