#include "core/Randare.hpp"

#include <gtest/gtest.h>

#include <climits>

namespace QV::Core::Randare {
namespace {

TEST(Randare, azimuthRunsFromTheTargetToTheCameraInDegrees) {
    struct Case {
        Punct3 a, b;
        double expected;
    } cases[] = {
        {{1, 0, 0}, {0, 0, 0}, 0},
        {{0, 1, 0}, {0, 0, 0}, 90},
        {{-1, 0, 0}, {0, 0, 0}, 180},
        {{0, -1, 0}, {0, 0, 0}, 270},
        {{11, 11, 50}, {10, 10, -3}, 45},                 // heights play no part
        {{0.0005, 0, 0}, {0, 0, 0}, 0},                   // closer than 1 mm
        {{0, -1e-15, 0}, {-5, 0, 0}, 0},                  // a hair below +x: 0, not 360
    };
    for (const auto& c : cases) EXPECT_NEAR(c.expected, AzimutIntre(c.a, c.b), 1e-9) << c.a.x << "," << c.a.y;
    EXPECT_LT(AzimutIntre({0, -1e-12, 0}, {-5, 0, 0}), 360.0);
}

TEST(Randare, planDistanceIgnoresHeights) {
    EXPECT_DOUBLE_EQ(5, DistantaIntre({3, 4, 100}, {0, 0, -7}));
    EXPECT_DOUBLE_EQ(0, DistantaIntre({2, 2, 0}, {2, 2, 9}));
}

TEST(Randare, heightForWidthKeepsTheAspectOrFallsBackToSixteenByNine) {
    struct Case {
        std::int32_t sw, sh, w, expected;
    } cases[] = {
        {1920, 1080, 3840, 2160},
        {1000, 500, 2048, 1024},
        {0, 0, 2048, 1152},                 // unknown aspect: 16:9
        {1920, 0, 2048, 1152},
        {-3, 10, 160, 90},
        {3, 1, 1, 1},                       // never below 1
        {1000, 333, 1001, 333},             // truncated, not rounded
        {2, 60000, 40000, 1200000000},      // the product needs 64 bits
        {1, 1000000, 30000, INT_MAX},       // a height past int32 is held at its largest value
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, InaltimePentruLatime(c.sw, c.sh, c.w)) << c.sw << "x" << c.sh << " -> " << c.w;
}

}  // namespace
}  // namespace QV::Core::Randare
