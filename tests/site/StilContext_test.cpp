// Context layer styles, the stored site density and the progress text's time estimate.

#include "site/StilContext.hpp"

#include <gtest/gtest.h>

#include "core/Dosare.hpp"
#include "support/TestSupport.hpp"

using namespace QV;
using Site::CuloareContext;

TEST(StilContext, layerStyles) {
    const auto cu = [](std::string cheie, Core::Model::AttributeValue v) {
        Core::Model::AttributeMap a;
        a.set(cheie, v);
        return a;
    };
    struct Caz {
        const char* strat;
        Core::Model::AttributeMap atribute;
        std::int32_t fel, ordine;
        std::optional<CuloareContext> culoare;
        double latime;
        bool caleFerata;
    };
    const Caz cazuri[] = {
        {"curbe", cu("index", true), 1, -10, CuloareContext{150, 116, 82}, 0.35, false},
        {"curbe", cu("index", std::string("true")), 1, -10, CuloareContext{150, 116, 82}, 0.13, false},
        {"curbe", {}, 1, -10, CuloareContext{150, 116, 82}, 0.13, false},
        {"cladiri", {}, 0, 10, CuloareContext{77, 77, 77}, 0, false},
        {"parcele", {}, 1, 20, CuloareContext{106, 109, 114}, 0, false},
        {"drumuri", cu("categorie", std::string("DN")), 1, 25, CuloareContext{160, 68, 52}, 0.7, false},
        {"drumuri", cu("categorie", std::string("dn")), 1, 25, CuloareContext{154, 160, 166}, 0, false},
        {"drumuri", cu("categorie", std::string("cale_ferata")), 1, 25, CuloareContext{68, 74, 82}, 0.5, true},
        {"drumuri", cu("categorie", std::int64_t{1}), 1, 25, CuloareContext{154, 160, 166}, 0, false},
        {"intravilan", {}, 1, 30, CuloareContext{217, 123, 41}, 0.5, false},
        {"limita_uat", {}, 1, 40, CuloareContext{125, 63, 152}, 0.7, false},
        {"blocuri", cu("landuse_class", std::string("padure")), 0, 0, CuloareContext{101, 158, 120}, 0, false},
        {"blocuri", cu("landuse_class", std::int64_t{3}), 0, 0, CuloareContext{185, 189, 193}, 0, false},
        {"hidro", {}, 0, 5, std::nullopt, 0, false},
    };
    for (const auto& c : cazuri) {
        SCOPED_TRACE(c.strat);
        const auto s = Site::StilStratContext(c.strat, c.atribute);
        EXPECT_EQ(s.fel, c.fel);
        EXPECT_EQ(s.ordine, c.ordine);
        EXPECT_EQ(s.culoare, c.culoare);
        EXPECT_EQ(s.latimeMm, c.latime);
        EXPECT_EQ(s.caleFerata, c.caleFerata);
    }
}

TEST(StilContext, siteDensityIsBlendedOnlyFromATrustworthyMeasure) {
    const struct {
        double stocata;
        std::uint64_t numar;
        double arieHa;
        double asteptata;
    } cazuri[] = {
        {11, 400, 10, 25.5},   // 40 per hectare
        {0, 400, 10, 25.5},    // an unset density counts as 11
        {11, 199, 1, 11},      // too few
        {11, 400, 0, 11},      // no area
        {11, 400, 4000, 11},   // 0.1 per hectare: too sparse to trust
        {11, 400, 2, 105.5},   // 200 per hectare: still trusted
        {11, 4000, 2, 11},     // 2000 per hectare: too dense to trust
    };
    for (const auto& c : cazuri) EXPECT_DOUBLE_EQ(Site::DensitateNoua(c.stocata, c.numar, c.arieHa), c.asteptata);

    QV::Test::TempDir dir;
    QV::Test::ScopedEnv root("QV_DATA_ROOT", dir.path().string());
    EXPECT_EQ(Site::CitesteDensitateaLocului(), 11);
    Site::ScrieDensitateaLocului(25.123456789);
    EXPECT_EQ(QV::Test::readText(Dosare::Context() / "densitate-loc.txt"), "25.1235");
    EXPECT_DOUBLE_EQ(Site::CitesteDensitateaLocului(), 25.1235);
    Site::ScrieDensitateaLocului(0);
    EXPECT_DOUBLE_EQ(Site::CitesteDensitateaLocului(), 25.1235) << "a value not above 0 is not stored";
    QV::Test::writeFile(Dosare::Context() / "densitate-loc.txt", "-3");
    EXPECT_EQ(Site::CitesteDensitateaLocului(), 11);
}

TEST(StilContext, progressTextEstimatesTheTime) {
    const struct {
        std::uint64_t numar;
        double ritm;
        const char* text;
    } cazuri[] = {
        {1, 230, "Aduc 1 element."},
        {0, 230, "Aduc 0 de elemente."},
        {2299, 230, "Aduc 2.299 de elemente."},                      // 9.99 s
        {2300, 230, "Aduc 2.300 de elemente, cam 10 secunde."},
        {5750, 230, "Aduc 5.750 de elemente, cam 25 de secunde."},   // 25 s
        {5635, 230, "Aduc 5.635 de elemente, cam 25 de secunde."},   // 24.5 s: 4.9 fifths round to 5
        {115, 0, "Aduc 115 elemente."},                              // an unset rate counts as 230
        {119, 10, "Aduc 119 elemente, cam 10 secunde."},             // 11.9 s
    };
    for (const auto& c : cazuri) EXPECT_EQ(Site::TextAduc(c.numar, c.ritm), c.text);
}
