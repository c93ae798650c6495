#include "zoning/CoduriZone.hpp"

#include <gtest/gtest.h>

using namespace QV::Zonare;
using QV::Core::Model::AttributeMap;

TEST(CoduriZone, officialCodeShape) {
    struct Case {
        std::string_view text;
        bool oficial;
    } cases[] = {
        {"ZF07", true},   {"ZF99", true},   {"ZRS05", true}, {"ZRS99", true}, {"ZF7", false},
        {"zf07", false},  {"ZF007", false}, {"ZRS1", false}, {"ZRS001", false}, {"ZFa7", false},
        {"ZR05", false},  {"", false},      {"ZF0 ", false}, {" ZF07", false},
    };
    for (const Case& c : cases) EXPECT_EQ(EsteCodOficial(c.text), c.oficial) << c.text;
}

TEST(CoduriZone, officialNamesOfTheEighteenCodes) {
    for (int i = 1; i <= 18; ++i) {
        char cod[8];
        std::snprintf(cod, sizeof cod, "ZF%02d", i);
        EXPECT_TRUE(DenumireOficialaZf(cod).has_value()) << cod;
    }
    EXPECT_EQ(DenumireOficialaZf("ZF01"), "Zonă aflată permanent sub ape");
    EXPECT_EQ(DenumireOficialaZf("ZF11"), "Zonă locuințe și funcțiuni complementare ");  // trailing blank kept
    EXPECT_EQ(DenumireOficialaZf("ZF18"), "Alte zone definite de specificul teritoriului");
    EXPECT_FALSE(DenumireOficialaZf("ZF19"));
    EXPECT_FALSE(DenumireOficialaZf("zf01"));
    EXPECT_FALSE(DenumireOficialaZf(""));
}

TEST(CoduriZone, localCodesByPrefixLongestFirst) {
    struct Case {
        std::string_view cod;
        const char* zf;  // nullptr: nothing
    } cases[] = {
        {"ISa", "ZF09"},   {"Ia", "ZF12"},     {"CCr", "ZF06"},    {"Cx", "ZF07"},    {"AZ1", "ZF04"},
        {"A1", "ZF03"},    {"isa", "ZF09"},    {"CF2", "ZF06"},    {"PD", "ZF02"},    {"H", "ZF01"},
        {"ZCP_M2", "ZF08"}, {"zcp_L1", "ZF11"}, {"ZCP_", nullptr}, {"ULi", "ZF11"},  {"ULi3", "ZF11"},
        {"uV", "ZF14"},    {"U", nullptr},     {"UX", nullptr},    {"3L", nullptr},   {"zf07", nullptr},
        {"ZF07", nullptr}, {"ZRS05", nullptr}, {"", nullptr},      {"Xy", nullptr},   {"L\xC4\x83", "ZF11"},
        {"\xC4\x82L", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cod);
        const auto z = CodZfDinCodUtr(c.cod);
        if (!c.zf) {
            EXPECT_FALSE(z.has_value());
        } else {
            ASSERT_TRUE(z.has_value());
            EXPECT_EQ(z->cod, c.zf);
            EXPECT_EQ(z->denumire, *DenumireOficialaZf(c.zf));
        }
    }
}

TEST(CoduriZone, prefixRowGivesCodeOfficialNameAndCategory) {
    const auto z = DupaPrefixUtr("cc12");
    ASSERT_TRUE(z);
    EXPECT_EQ(*z, (ZonaOficiala{"ZF06", "Căi de comunicație și transporturi", "Căi de comunicație"}));
    EXPECT_EQ(DupaPrefixUtr("Li")->categorie, "Locuințe");
    EXPECT_EQ(DupaPrefixUtr("TN")->categorie, "Terenuri neproductive");
    EXPECT_FALSE(DupaPrefixUtr("x"));
    EXPECT_FALSE(DupaPrefixUtr(""));
}

TEST(CoduriZone, classificationOfAZfCode) {
    struct Case {
        std::string_view cod;
        const char* categorie;  // nullptr: nothing
    } cases[] = {
        {"ZF06", "Căi de comunicație"},       // the "CC" row
        {"ZF12", "Industrie și depozitare"},  // the "ID" row
        {"ZF14", "Spații verzi"},
        {"ZF10", "Zonă comerț și servicii"},  // no prefix row: the official name
        {"ZF16", "Zonă exploatare resurse naturale"},
        {"ZF18", "Alte zone definite de specificul teritoriului"},
        {"ZF19", nullptr},
        {"Zonă mixtă", nullptr},  // names are not matched here
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cod);
        const auto z = DinCodSauDenumire(c.cod);
        if (!c.categorie) {
            EXPECT_FALSE(z);
        } else {
            ASSERT_TRUE(z);
            EXPECT_EQ(z->cod, c.cod);
            EXPECT_EQ(z->categorie, c.categorie);
            EXPECT_EQ(z->denumire, *DenumireOficialaZf(c.cod));
        }
    }
}

TEST(CoduriZone, zoneNamesByKeyword) {
    struct Case {
        std::string_view nume;
        const char* zf;
    } cases[] = {
        {"Zonă mixtă", "ZF08"},
        {"Locuințe colective", "ZF11"},
        {"Zonă verde cu locuințe", "ZF11"},   // "locuin" comes before "verde"
        {"CIMITIR", "ZF13"},                  // ASCII letters are lowered
        {"Activități economice cu caracter terțiar", "ZF10"},
        {"Spații verzi", "ZF14"},
        {"Zonă căi rutiere", "ZF06"},
        {"Teren neproductiv", "ZF17"},
        {"ZONĂ SPECIALĂ", "ZF15"},
        {"Parc", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nume);
        const auto z = CodZfDinCuvinte(c.nume);
        if (!c.zf) {
            EXPECT_FALSE(z);
        } else {
            ASSERT_TRUE(z);
            EXPECT_EQ(z->cod, c.zf);
        }
    }
}

TEST(CoduriZone, resolutionTriesCodeThenLocalCodeThenName) {
    struct Case {
        std::string_view cod, nume;
        const char* zf;
    } cases[] = {
        {"ZF10", "", "ZF10"},
        {"L1a", "Zonă verde", "ZF11"},     // the code is tried before the name
        {"XY", "Zonă verde", "ZF14"},
        {"ZF19", "", nullptr},             // official in form, but no symbology row
        {"ZF19", "zonă mixtă", "ZF08"},
        {"ZRS05", "", nullptr},
        {"", "Locuințe", "ZF11"},
        {"", "", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.cod) + " / " + std::string(c.nume));
        const auto zf = RezolvaCodZf(c.cod, c.nume);
        if (!c.zf) {
            EXPECT_FALSE(zf);
        } else {
            ASSERT_TRUE(zf);
            EXPECT_EQ(*zf, c.zf);
        }
    }
}

TEST(CoduriZone, officialFillOnlyForSolidFills) {
    struct Case {
        std::string_view cod;
        std::optional<std::string_view> nume;
        const char* umplere;  // after the prefix; nullptr: none
        QV::Simbologie::Rgb culoare;
    } cases[] = {
        {"ZF11", std::nullopt, "ZF11 individuale", {0xF7, 0xE3, 0x4A}},
        {"ZF11", "Locuințe colective", "ZF11 colective", {0xFA, 0x9E, 0x0D}},
        {"L2", "cu puține apartamente", "ZF11 semicolective", {0xF9, 0xC1, 0x2C}},
        {"ZF06", std::nullopt, "ZF06 rutiera", {0x4C, 0x4C, 0x4C}},
        {"ZF10", std::nullopt, "ZF10", {0xED, 0x2E, 0x38}},
        {"ISa", std::nullopt, "ZF09", {0xA8, 0x03, 0x4F}},
        {"ZF07", std::nullopt, nullptr, {}},  // outline
        {"ZF08", std::nullopt, nullptr, {}},  // bands, no colour
        {"Q1", std::nullopt, nullptr, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cod);
        const auto u = UmplereOficiala(c.cod, c.nume);
        const auto culoare = CuloareOficiala(c.cod, c.nume);
        if (!c.umplere) {
            EXPECT_FALSE(u);
            EXPECT_FALSE(culoare);
        } else {
            ASSERT_TRUE(u);
            EXPECT_EQ(u->nume, "QV 1022 \xC2\xB7 " + std::string(c.umplere));
            EXPECT_EQ(u->culoare, c.culoare);
            EXPECT_EQ(culoare, c.culoare);
        }
    }
}

TEST(CoduriZone, zoneNameFromAttributes) {
    AttributeMap a;
    EXPECT_FALSE(DenumireDinAtribute(a));
    a.set("Tip_SZF", std::string());
    a.set("Denumire", std::string("Zonă de locuit"));
    a.set("Tip_ZF", std::string("Zonă mixtă"));
    EXPECT_EQ(DenumireDinAtribute(a), "Zonă de locuit");

    AttributeMap numeric;
    numeric.set("Denumire", std::int64_t{7});
    numeric.set("Tip_ZF", std::string("Zonă mixtă"));
    EXPECT_EQ(DenumireDinAtribute(numeric), "Zonă mixtă");

    AttributeMap altCaz;
    altCaz.set("denumire", std::string("x"));  // looked up by exact name only
    EXPECT_FALSE(DenumireDinAtribute(altCaz));
}
