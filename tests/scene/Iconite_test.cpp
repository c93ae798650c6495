#include "addon/scene/Iconite.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace QV::AcBridge {
namespace {

TEST(FormaIconitei, everyIconHasStrokesInsideTheUnitSquareAndOthersHaveNone) {
    for (std::int32_t i = 0; i < kNumarIconite; ++i) {
        const FormaIconita f = FormaIconitei(i);
        ASSERT_FALSE(f.empty()) << i;
        for (const auto& l : f) {
            EXPECT_GE(l.size(), 2u) << i;
            for (const auto& p : l) {
                EXPECT_TRUE(p.x >= -1e-5f && p.x <= 1 + 1e-5f && p.y >= -1e-5f && p.y <= 1 + 1e-5f)
                    << "icon " << i << " point " << p.x << "," << p.y;
            }
        }
    }
    EXPECT_TRUE(FormaIconitei(33).empty());
    EXPECT_TRUE(FormaIconitei(-1).empty());
}

TEST(FormaIconitei, closedShapesEndOnTheirFirstPoint) {
    for (const std::int32_t i : {3, 11, 17, 21}) {
        const auto l = FormaIconitei(i).front();
        EXPECT_NEAR(l.front().x, l.back().x, 1e-5) << i;
        EXPECT_NEAR(l.front().y, l.back().y, 1e-5) << i;
    }
    const auto star = FormaIconitei(11).front();
    ASSERT_EQ(11u, star.size());
    EXPECT_NEAR(0.5, star[0].x, 1e-5);  // the top point
    EXPECT_NEAR(0.06, star[0].y, 1e-5);
}

TEST(FormaIconitei, gridIconsAreScaledToUnitsAndDashed) {
    // Icon 24 is drawn undashed on the grid: its slanted line runs (8, 21) to (16, 3).
    const auto cut = FormaIconitei(24);
    ASSERT_EQ(2u, cut.size());
    EXPECT_FLOAT_EQ(8.0f / 24, cut[1][0].x);
    EXPECT_FLOAT_EQ(21.0f / 24, cut[1][0].y);
    // Icon 23's dashed joint (10, 7.5) → (10, 15) → (13, 15), 10.5 units long, makes three dashes;
    // the phase runs on past the corner, so the third starts 0.1 units after it.
    const auto joined = FormaIconitei(23);
    ASSERT_EQ(4u, joined.size());
    ASSERT_EQ(2u, joined[3].size());
    EXPECT_NEAR(10.1 / 24, joined[3][0].x, 1e-5);
    EXPECT_NEAR(11.7 / 24, joined[3][1].x, 1e-5);
    EXPECT_FLOAT_EQ(15.0f / 24, joined[3][1].y);
    // Icon 27 has one whole curve and two dashed ones.
    EXPECT_EQ(17u, FormaIconitei(27).front().size());
    EXPECT_GT(FormaIconitei(27).size(), 3u);
}

TEST(DashedPolyline, dashesCarryTheirPhaseAcrossCorners) {
    struct Case {
        const char* name;
        std::vector<PunctF> line;
        std::vector<std::vector<PunctF>> dashes;
    };
    const std::vector<Case> cases = {
        {"straight 10 units", {{0, 0}, {10, 0}}, {{{0, 0}, {1.6f, 0}}, {{3.8f, 0}, {5.4f, 0}}, {{7.6f, 0}, {9.2f, 0}}}},
        {"trailing partial dash is kept", {{0, 0}, {8, 0}}, {{{0, 0}, {1.6f, 0}}, {{3.8f, 0}, {5.4f, 0}}, {{7.6f, 0}, {8, 0}}}},
        {"a dash bends round a corner", {{0, 0}, {1, 0}, {1, 2}}, {{{0, 0}, {1, 0}, {1, 0.6f}}}},
        {"the gap runs on after a corner", {{0, 0}, {3, 0}, {3, 3}}, {{{0, 0}, {1.6f, 0}}, {{3, 0.8f}, {3, 2.4f}}}},
        {"a single point makes nothing", {{1, 1}}, {}},
    };
    for (const auto& c : cases) {
        const auto got = detail::Intrerupta(c.line);
        ASSERT_EQ(c.dashes.size(), got.size()) << c.name;
        for (std::size_t i = 0; i < got.size(); ++i) {
            ASSERT_EQ(c.dashes[i].size(), got[i].size()) << c.name << " dash " << i;
            for (std::size_t k = 0; k < got[i].size(); ++k) {
                EXPECT_NEAR(c.dashes[i][k].x, got[i][k].x, 1e-5) << c.name << " dash " << i;
                EXPECT_NEAR(c.dashes[i][k].y, got[i][k].y, 1e-5) << c.name << " dash " << i;
            }
        }
    }
}

}  // namespace
}  // namespace QV::AcBridge
