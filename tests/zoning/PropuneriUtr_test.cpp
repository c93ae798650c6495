#include "zoning/PropuneriUtr.hpp"

#include <cmath>

#include <gtest/gtest.h>

#include "core/GeometryTestHelpers.hpp"
#include "core/geos/GeosContext.hpp"

using namespace QV;
using namespace QV::Urban;
using Core::Geom::Geometry;
using QV::Test::Geo::box;
using QV::Test::Geo::polygon;

namespace {

// A square building of the given area with its corner at (x, y).
Geometry building(double x, double y, double area) {
    const double side = std::sqrt(area);
    return polygon({box(x, y, x + side, y + side)});
}

}  // namespace

TEST(PropuneriUtr, functionsOfTheLandUseCategories) {
    const auto standard = FunctiuniStandard();
    ASSERT_EQ(standard.size(), 3u);
    EXPECT_EQ(standard[0], (Subtip{"Liu", "Locuințe individuale"}));
    EXPECT_EQ(standard[1], (Subtip{"Lc", "Locuințe colective"}));
    EXPECT_EQ(standard[2], (Subtip{"M", "Zonă mixtă"}));
    struct Case {
        const char* landuse;
        Functiune expected;
    } cases[] = {
        {"curti_constructii", {"Liu", "Locuințe individuale", 35, 0.9, true, true, standard}},
        {"industrial", {"ID", "Industrie și depozitare", 55, 1.5, true, true, {}}},
        {"arabil", {"A", "Agricol", 5, 0.05, true, false, {}}},
        {"livada", {"A", "Agricol", 5, 0.05, true, false, {}}},
        {"faneata", {"A", "Agricol", 5, 0.05, true, false, {}}},
        {"padure", {"PD", "Fond forestier", 0, 0, true, false, {}}},
        {"apa", {"H", "Ape", 0, 0, true, false, {}}},
        {"Padure", {"", "Folosință de clasificat", 10, 0.2, false, false, {}}},
        {"altele", {"", "Folosință de clasificat", 10, 0.2, false, false, {}}},
        {"", {"", "Folosință de clasificat", 10, 0.2, false, false, {}}},
    };
    for (const auto& c : cases) EXPECT_EQ(FunctiuneDinFolosinta(c.landuse), c.expected) << c.landuse;
}

TEST(PropuneriUtr, oneProposalTakesTheOfficialZoneOfItsCode) {
    struct Case {
        const char* landuse;
        StatisticaParte stats;
        const char* code;
        const char* codZf;
        double mean;
    } cases[] = {
        {"curti_constructii", {1000, 3, 3, 1000}, "Lc", "ZF11", 1000.0 / 3},  // 333 m² on average
        {"curti_constructii", {1000, 3, 2, 598}, "Liu", "ZF11", 299},
        {"curti_constructii", {1000, 3, 1, 300}, "Lc", "ZF11", 300},
        {"curti_constructii", {1000, 3, 0, 0}, "Liu", "ZF11", 0},
        {"industrial", {1000, 1, 1, 5000}, "ID", "ZF12", 5000},  // no choices: stays industrial
        {"arabil", {1000, 1, 0, 0}, "A", "ZF03", 0},
        {"padure", {1000, 1, 0, 0}, "PD", "ZF02", 0},
        {"apa", {1000, 1, 0, 0}, "H", "ZF01", 0},
        {"mlastina", {1000, 1, 0, 0}, "", "", 0},
    };
    for (const auto& c : cases) {
        const auto f = FunctiuneDinFolosinta(c.landuse);
        const auto z = PropunereDinFunctiune(c.landuse, f, 4, c.stats);
        EXPECT_EQ(z.code, c.code) << c.landuse << " " << c.mean;
        EXPECT_EQ(z.codZf, c.codZf) << c.landuse;
        EXPECT_EQ(z.zfLabel.empty(), std::string(c.codZf).empty()) << c.landuse;
        EXPECT_NEAR(z.meanBuildingArea, c.mean, 1e-9) << c.landuse;
        EXPECT_EQ(z.patchIndex, 4);
        EXPECT_EQ(z.areaMp, c.stats.area);
        EXPECT_EQ(z.blockCount, c.stats.blockCount);
        EXPECT_EQ(z.buildingCount, c.stats.buildingCount);
        EXPECT_EQ(z.potMax, f.potMax);
        EXPECT_EQ(z.known, f.known);
    }
    EXPECT_EQ(PropunereDinFunctiune("curti_constructii", FunctiuneDinFolosinta("curti_constructii"), 0,
                                    {1, 1, 1, 300})
                  .label,
              "Locuințe colective");
}

TEST(PropuneriUtr, proposalsFromBlocksAndBuildings) {
    Core::GeosContext context;
    std::map<std::string, std::vector<Geometry>> blocks;
    // Housing: two blocks sharing an edge (one part of 200 m²) and one apart (100 m²).
    blocks["curti_constructii"] = {polygon({box(0, 0, 10, 10)}), polygon({box(10, 0, 20, 10)}),
                                   polygon({box(100, 0, 110, 10)})};
    // Farmland in three parts: one proposal for all.
    blocks["arabil"] = {polygon({box(0, 100, 10, 110)}), polygon({box(50, 100, 60, 110)}),
                        polygon({box(60, 100, 70, 110)}), polygon({box(200, 100, 205, 110)})};
    blocks["gol"] = {};  // skipped
    blocks["mlastina"] = {polygon({box(0, 300, 10, 310)})};
    blocks["apa"] = {polygon({box(0, 400, 10, 410)})};  // the same area as "mlastina": sorted by name
    // Buildings in the housing part of 200 m² averaging 333 m² would not fit; use small ones in
    // the part of 100 m² and a line that is no building.
    const std::vector<Geometry> buildings = {building(101, 1, 4), building(105, 5, 9), building(500, 500, 4),
                                             Geometry::fromLine({{1, 1}, {2, 2}}), building(1, 101, 4)};
    auto r = ZoneDinBlocuri(blocks, buildings, context);
    ASSERT_TRUE(r.has_value()) << r.error().message;
    struct Expected {
        const char* landuse;
        int patch;
        double area;
        std::int64_t blocks, buildings;
        double mean;
    } expected[] = {
        {"arabil", -1, 350, 4, 1, 4},
        {"curti_constructii", 0, 200, 2, 0, 0},
        {"apa", -1, 100, 1, 0, 0},
        {"curti_constructii", 1, 100, 1, 2, 6.5},
        {"mlastina", -1, 100, 1, 0, 0},
    };
    ASSERT_EQ(r->size(), std::size(expected));
    for (std::size_t i = 0; i < r->size(); ++i) {
        const auto& z = (*r)[i];
        const auto& e = expected[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(z.landuseClass, e.landuse);
        EXPECT_EQ(z.patchIndex, e.patch);
        EXPECT_DOUBLE_EQ(z.areaMp, e.area);
        EXPECT_EQ(z.blockCount, e.blocks);
        EXPECT_EQ(z.buildingCount, e.buildings);
        EXPECT_DOUBLE_EQ(z.meanBuildingArea, e.mean);
    }
}

TEST(PropuneriUtr, aBuildingCountsInEveryCategoryWhosePartHoldsIt) {
    Core::GeosContext context;
    std::map<std::string, std::vector<Geometry>> blocks;
    blocks["curti_constructii"] = {polygon({box(0, 0, 100, 100)})};
    blocks["industrial"] = {polygon({box(50, 0, 150, 100)})};  // overlaps the housing block
    // Three buildings of 250, 350 and 400 m² where both categories overlap: housing becomes "Lc".
    const std::vector<Geometry> buildings = {building(60, 10, 250), building(60, 40, 350), building(60, 70, 400)};
    auto r = ZoneDinBlocuri(blocks, buildings, context);
    ASSERT_TRUE(r.has_value());
    ASSERT_EQ(r->size(), 2u);
    for (const auto& z : *r) {
        EXPECT_EQ(z.buildingCount, 3) << z.landuseClass;
        EXPECT_NEAR(z.meanBuildingArea, 1000.0 / 3, 1e-9) << z.landuseClass;
    }
    EXPECT_EQ((*r)[0].code, "Lc");  // "curti_constructii" sorts first at equal area
    EXPECT_EQ((*r)[0].label, "Locuințe colective");
    EXPECT_EQ((*r)[0].codZf, "ZF11");
    EXPECT_EQ((*r)[1].code, "ID");
}

TEST(PropuneriUtr, aCategoryThatDoesNotDissolveFailsTheWholeCall) {
    Core::GeosContext context;
    std::map<std::string, std::vector<Geometry>> blocks;
    blocks["arabil"] = {polygon({box(0, 0, 1, 1)})};
    blocks["drum"] = {Geometry::fromLine({{0, 0}, {5, 0}})};
    auto r = ZoneDinBlocuri(blocks, {}, context);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().code, Core::ErrorCode::Invalid);
    EXPECT_EQ(r.error().message, "block is not areal: LineString");
    EXPECT_EQ(r.error().where, "UtrDissolve::dissolveBlocks");
}
