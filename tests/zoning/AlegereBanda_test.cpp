#include "zoning/AlegereBanda.hpp"

#include <gtest/gtest.h>

using namespace QV::Zone;

TEST(AlegereBanda, roadStripWording) {
    const CandidatBanda z{"ZF06 Drum", "ZF06", ""};
    EXPECT_EQ(TextBandaDrum(z, 0), "Recomand ZF06 Drum: marginea drumului nu se mută.");
    EXPECT_EQ(TextBandaDrum(z, 1), "Recomand ZF06 Drum: n-ai atins-o.");
    EXPECT_EQ(TextBandaDrum(z, 2), "Alege tu.");
    EXPECT_EQ(TextBandaDrum(z, -1), "Alege tu.");

    const AlegereBanda o = OptiuneBanda(2, 0, z);
    EXPECT_EQ(o.ales, 2);
    EXPECT_EQ(o.motiv, 0);
    EXPECT_EQ(o.text, "Recomand ZF06 Drum: marginea drumului nu se mută.");
}

TEST(AlegereBanda, choosingBetweenTwoZones) {
    struct Case {
        const char* nume;
        CandidatBanda a, b;
        std::int32_t ales, motiv;
        std::string text;
    } cases[] = {
        {"road first, other changed earlier", {"Drum", "ZF06", "2025-05-01"}, {"Parc", "ZF14", "2020-01-01"}, 1, 0,
         "Recomand Drum: marginea drumului nu se mută."},
        {"road second", {"Parc", "ZF14", ""}, {"Drum", "ZF06", ""}, 2, 0,
         "Recomand Drum: marginea drumului nu se mută."},
        {"neither road: older change wins", {"A", "ZF11", "2025-03-02T10:00"}, {"B", "ZF14", "2025-03-01T10:00"}, 2, 1,
         "Recomand B: n-ai atins-o."},
        {"both roads, first older", {"A", "ZF06", "2024"}, {"B", "ZF06", "2025"}, 1, 1, "Recomand A: n-ai atins-o."},
        {"both roads, equal times", {"A", "ZF06", "2024"}, {"B", "ZF06", "2024"}, 0, 2, "Alege tu."},
        {"one time missing", {"A", "ZF11", ""}, {"B", "ZF14", "2024"}, 0, 2, "Alege tu."},
        {"road code is exact", {"A", "zf06", "2024"}, {"B", "ZF06 ", "2024"}, 0, 2, "Alege tu."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nume);
        const AlegereBanda r = TextAlegeBanda(c.a, c.b);
        EXPECT_EQ(r.ales, c.ales);
        EXPECT_EQ(r.motiv, c.motiv);
        EXPECT_EQ(r.text, c.text);
    }
}
