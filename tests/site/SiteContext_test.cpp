#include "site/SiteContext.hpp"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include "core/Dosare.hpp"
#include "support/TestSupport.hpp"

using namespace QV::Site;
using nlohmann::json;

TEST(SiteContext, radiusBoundsAndLastRadius) {
    const std::pair<double, bool> radii[] = {{0, true}, {200, true}, {50.5, true}, {200.01, false}, {-0.5, false}};
    for (const auto& [r, ok] : radii) EXPECT_EQ(MarjaValida(r), ok) << r;
    EXPECT_EQ(UltimulRitm({}), 50);
    EXPECT_EQ(UltimulRitm({120.0, std::nullopt}), 50);
    EXPECT_EQ(UltimulRitm({std::nullopt, 80.0}), 80);
}

TEST(SiteContext, drawingRateIsBlendedOnlyFromATrustworthyMeasure) {
    const struct {
        double stored;
        std::uint64_t elements;
        double seconds;
        double expected;
    } cases[] = {
        {200, 1000, 10, 150},  // 100 per second
        {0, 1000, 10, 165},    // an unset rate counts as 230
        {200, 499, 1, 200},    // too few
        {200, 1000, 0, 200},   // no time measured
        {200, 1000, 200, 200}, // 5 per second: too slow to trust
        {200, 5000, 2, 200},   // 2500 per second: too fast to trust
        {200, 10000, 10, 600}, // 1000 per second: still trusted
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(AmestecaRitmul(c.stored, c.elements, c.seconds), c.expected);

    QV::Test::TempDir dir;
    QV::Test::ScopedEnv root("QV_DATA_ROOT", dir.path().string());
    EXPECT_EQ(CitesteRitmulDesenului(), 230);
    ScrieRitmulDesenului(187.5);
    EXPECT_DOUBLE_EQ(CitesteRitmulDesenului(), 187.5);
    QV::Test::writeFile(QV::Dosare::Radacina() / "ritm-desen.txt", "nu e un numar");
    EXPECT_EQ(CitesteRitmulDesenului(), 230);
}

TEST(SiteContext, boxOfAFeature) {
    const struct {
        json feature;
        std::optional<QV::Core::Map::Bbox> box;
    } cases[] = {
        {json::parse(R"({"geometry":{"type":"Polygon","coordinates":[[[1,2],[5,2],[5,7,9],[1,2]]]}})"), QV::Core::Map::Bbox{1, 2, 5, 7}},
        {json::parse(R"({"geometry":{"type":"Point","coordinates":[3,4]}})"), QV::Core::Map::Bbox{3, 4, 3, 4}},
        {json::parse(R"({"geometry":{"type":"GeometryCollection","geometries":[{"type":"Point","coordinates":[0,0]},
                       {"type":"LineString","coordinates":[[-1,3],[2,2]]}]}})"), QV::Core::Map::Bbox{-1, 0, 2, 3}},
        {json::parse(R"({"geometry":null})"), std::nullopt},
        {json::parse(R"({"geometry":{"type":"Point","coordinates":["a","b"]}})"), std::nullopt},
        {json::parse(R"({"properties":{}})"), std::nullopt},
        {json::array(), std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(CutiaTrasaturii(c.feature), c.box) << c.feature.dump();
}
