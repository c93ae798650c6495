#include "addon/net/MarimeCerere.hpp"

#include <gtest/gtest.h>

#include <string>

namespace QV::Core::GisApi {
namespace {

TEST(MarimeCerere, readsBoxTextsAndSizesOrthophotos) {
    struct Case {
        const char* box;
        std::int32_t margin;
        double km2;
        double orto;
    };
    const Case cases[] = {
        {"0,0,1000,1000", 0, 1.0, 0.25},
        {"1000 1000, 0 0", 20, 1.04 * 1.04, 0.5},  // corners in either order, any run of commas and blanks
        {"0,0,4000,4000", 0, 16.0, 1.0},
        {"0,0,8000,8000", -5, 64.0, 1.0},          // nothing fits: the coarsest step
        {" +1e3,\t-0, 2000.5,1000 tail", 0, 1.0005, 0.5},
        {"0,0,800,800", 0, 0.64, 0.2},
        {"0,0,1000", 20, 0.0, 0.2},                // unparsable
        {"a,b,c,d", 0, 0.0, 0.2},
        {"", 0, 0.0, 0.2},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(c.km2, SuprafataKm2(c.box, c.margin), 1e-9) << c.box;
        EXPECT_EQ(c.orto, PasOrtofoto(c.box, c.margin)) << c.box;
    }
    EXPECT_EQ(0.5, PasPrivireOrtofoto("0,0,500,500", 1000));
    EXPECT_EQ(0.25, PasPrivireOrtofoto("0,0,1000,1000", 10000));  // the drawing is finer than the service's limit
    EXPECT_EQ(1.0, PasPrivireOrtofoto("0,0,1000,1000", 640));
    EXPECT_EQ(0.2, PasPrivireOrtofoto("0,0,100,100", 0));
    EXPECT_EQ(0.2, PasPrivireOrtofoto("x", 640));
}

TEST(MarimeCerere, terrainStepsAndPlans) {
    struct Step {
        const char* box;
        std::int32_t margin;
        std::int32_t pas;
        std::int32_t umbrire;
    };
    const Step steps[] = {
        {"0,0,1000,1000", 0, 5, 5},  // 1001², 501², 201² = 40,401 nodes: all too many
        {"0,0,199,199", 0, 1, 2},
        {"0,0,200,200", 0, 2, 2},
        {"0,0,398,398", 0, 2, 5},
        {"0,0,300,30", 20, 1, 5},
        {"0,0,300,300", 20, 2, 5},
        {"0,0,59,10", 0, 1, 1},
        {"0,0,120,10", 0, 1, 2},
        {"nu", 0, 1, 1},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(s.pas, PasTeren(s.box, s.margin)) << s.box;
        EXPECT_EQ(s.umbrire, PasUmbrire(s.box)) << s.box;
    }

    EXPECT_EQ((PlanTeren{"0,0,1000,1000", 0, 5}), PlanificaTeren("0,0,1000,1000", 20, 1));
    EXPECT_EQ((PlanTeren{"0,0,500,500", 20, 5}), PlanificaTeren("0,0,500,500", 20, 1));
    EXPECT_EQ((PlanTeren{"0,0,150,150", 20, 1}), PlanificaTeren("0,0,150,150", 20, 1));
    EXPECT_EQ((PlanTeren{"0,0,980,980", 10, 5}), PlanificaTeren("0,0,980,980", 20, 1));
    EXPECT_EQ((PlanTeren{"2,2,1003,998", 0, 5}), PlanificaTeren("0,0,1005,1000", 20, 1));
    EXPECT_EQ((PlanTeren{"2,2,1003,998", 0, 5}), PlanificaTeren("1005,1000,0,0", 0, 1));
    EXPECT_EQ(std::nullopt, PlanificaTeren("0,0,2000,2000", 20, 1));
    EXPECT_EQ((PlanTeren{"x y", 0, 1}), PlanificaTeren("x y", -4, 1));

    EXPECT_EQ("Terenul vine pe cel mult 100 ha, iar cadrul are 400 ha. Trage un cadru mai mic.",
              TextLimitaTeren("0,0,2000,2000", 1));
    EXPECT_EQ("Terenul vine pe cel mult 50 ha, iar cadrul are 101 ha. Trage un cadru mai mic.",
              TextLimitaTeren("0,0,1005,1005", 0.5));
    EXPECT_EQ("", TextLimitaTeren("0,0,1005,1000", 1));
    EXPECT_EQ("", TextLimitaTeren("nu", 1));
}

TEST(MarimeCerere, shrinksBoxesInwardToWholeMetres) {
    EXPECT_EQ("2,2,1003,998", CasetaRedusa(0, 0, 1005, 1000, 1));
    EXPECT_EQ("1,-3,9,7", CasetaRedusa(0.5, -3.5, 9.9, 7.2, 1));  // small enough: only cut to whole metres
    EXPECT_EQ("0,0,10,10", CasetaRedusa(0, 0, 10, 10, 0));         // no limit: kept
    EXPECT_EQ("-500,-500,500,500", CasetaInLimita("-1000,-1000,1000,1000", 1));
    EXPECT_EQ("1000,1000,-1000,-1000 x", CasetaInLimita("1000,1000,-1000,-1000 x", 4));
    EXPECT_EQ("nu e", CasetaInLimita("nu e", 1));
}

TEST(MarimeCerere, judgesOrthophotoCoverageFromItsHeaders) {
    struct Case {
        double pct;
        const char* lots;
        bool last;
        int verdict;
    };
    const Case cases[] = {
        {0.04, "", false, kRenunta},       {0.0, "", true, kRenunta},          {80, "12,13", false, kCereDinNou},
        {80, "12,13", true, kRenunta},     {80, " , \t", false, kAcceptaOrtofoto}, {-1, "1,2", false, kAcceptaOrtofoto},
        {99.95, "4", false, kAcceptaOrtofoto}, {30, "", true, kAcceptaOrtofoto},
    };
    for (const Case& c : cases) EXPECT_EQ(c.verdict, VerdictOrtofoto(c.pct, c.lots, c.last)) << c.pct << " " << c.lots;

    const std::pair<const char*, double> numbers[] = {{" 12,5%", 12.5}, {"-3", -1}, {"", -1},     {"7.", 7},
                                                      {"\t87.5", 87.5}, {"x1", -1}, {"0042", 42}, {"3.25.1", 3.25}};
    for (const auto& [text, value] : numbers) EXPECT_EQ(value, NumarDinAntet(text)) << text;
}

}  // namespace
}  // namespace QV::Core::GisApi
