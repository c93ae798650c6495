#include "core/PolygonDiagnostics.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/GeometryTestHelpers.hpp"

using namespace QV::Core::Geom;
using namespace QV::Test::Geo;

namespace {

constexpr double kTol = 0.01;
const Ring kOuter = box(0, 0, 100, 100);

// A clockwise square hole of side s with its lower-left corner at (x, y).
Ring hole(double x, double y, double s) { return reversed(box(x, y, x + s, y + s)); }

}  // namespace

TEST(PolygonDiagnostics, classifiesEachHole) {
    struct Case {
        const char* name;
        Ring hole;
        std::string reason;
        double shortestEdge;
    } cases[] = {
        {"vertex 0.0005 from the outer ring", hole(0.0005, 10, 3), "atinge conturul", 3},
        {"vertex 0.002 from the outer ring", hole(0.002, 10, 3), "cea mai mica gaura ramasa", 3},
        {"vertex far outside the outer ring", closed({{50, 50}, {60, 50}, {150, 60}}), "atinge conturul", 10},
        {"vertex on the outer ring", hole(0, 10, 3), "atinge conturul", 3},
        {"edge of 0.005", closed({{10, 10}, {10, 20}, {20, 20}, {20, 10}, {10.005, 10}}), "muchie sub toleranta",
         0.005},
        {"edge of 0.02", closed({{10, 10}, {10, 20}, {20, 20}, {20, 10}, {10.02, 10}}), "cea mai mica gaura ramasa",
         0.02},
    };
    for (const auto& c : cases) {
        const Geometry g = polygon({kOuter, c.hole});
        auto candidates = diagnosePolygon(g, kTol);
        ASSERT_EQ(candidates.size(), 1u) << c.name;
        ASSERT_EQ(candidates[0].dropped.size(), 1u) << c.name;
        const HoleIssue& issue = candidates[0].dropped[0];
        EXPECT_EQ(issue.reason, c.reason) << c.name;
        EXPECT_EQ(issue.part, 0u);
        EXPECT_EQ(issue.ring, 1u);
        EXPECT_NEAR(issue.shortestEdge, c.shortestEdge, 1e-9) << c.name;
        EXPECT_NEAR(issue.area, std::abs(signedArea(c.hole)), 1e-9) << c.name;
        EXPECT_EQ(candidates[0].geometry, polygon({kOuter})) << c.name;
        EXPECT_EQ(holeTouchesOutline(g), c.reason == "atinge conturul") << c.name;
    }
}

TEST(PolygonDiagnostics, candidatesLeaveOutOneMoreHoleEachInRankOrder) {
    const Ring area5 = reversed(box(50, 50, 51, 55));  // kind 2
    const Ring area9 = hole(0.0005, 10, 3);           // kind 0
    const Ring area1 = hole(70, 70, 1);               // kind 2
    const Geometry g = polygon({kOuter, area5, area9, area1});
    auto candidates = diagnosePolygon(g, kTol);
    ASSERT_EQ(candidates.size(), 3u);

    const std::vector<std::vector<std::uint64_t>> droppedRings = {{2}, {2, 3}, {2, 3, 1}};
    const std::vector<Geometry> geometries = {polygon({kOuter, area5, area1}), polygon({kOuter, area5}),
                                              polygon({kOuter})};
    for (std::size_t k = 0; k < candidates.size(); ++k) {
        std::vector<std::uint64_t> rings;
        for (const auto& issue : candidates[k].dropped) rings.push_back(issue.ring);
        EXPECT_EQ(rings, droppedRings[k]) << "candidate " << k;
        EXPECT_EQ(candidates[k].geometry, geometries[k]) << "candidate " << k;
    }
    EXPECT_DOUBLE_EQ(candidates[2].dropped[0].area, 9);
    EXPECT_DOUBLE_EQ(candidates[2].dropped[1].area, 1);
    EXPECT_DOUBLE_EQ(candidates[2].dropped[2].area, 5);
}

TEST(PolygonDiagnostics, equalHolesKeepTheirOrderAcrossParts) {
    const Geometry g = multiPolygon({Part{kOuter, hole(10, 10, 2), hole(20, 20, 2)},
                                     Part{box(200, 0, 300, 100), hole(210, 10, 2)}});
    auto candidates = diagnosePolygon(g, kTol);
    ASSERT_EQ(candidates.size(), 3u);
    const auto& order = candidates.back().dropped;
    const std::vector<std::pair<std::uint64_t, std::uint64_t>> expected = {{0, 1}, {0, 2}, {1, 1}};
    for (std::size_t i = 0; i < order.size(); ++i)
        EXPECT_EQ(std::make_pair(order[i].part, order[i].ring), expected[i]) << i;
    // Every hole gone, both parts kept.
    EXPECT_EQ(candidates.back().geometry, multiPolygon({Part{kOuter}, Part{box(200, 0, 300, 100)}}));
}

TEST(PolygonDiagnostics, nothingToSayOutsideHoledPolygons) {
    Geometry arcs = polygon({kOuter, hole(0, 10, 3)});
    arcs.arcs().push_back({1, 0.3});
    const Geometry cases[] = {
        polygon({kOuter}),
        Geometry::fromLine({{0, 0}, {1, 1}}),
        arcs,
        Geometry(Kind::Polygon, {}),
    };
    for (const auto& g : cases) {
        EXPECT_TRUE(diagnosePolygon(g, kTol).empty());
        EXPECT_FALSE(holeTouchesOutline(g));
    }
}

TEST(PolygonDiagnostics, ringNearRingLooksAtEveryPoint) {
    const Ring inside = hole(40, 40, 10);
    EXPECT_FALSE(ringNearRing(kOuter, inside));
    EXPECT_FALSE(ringNearRing(kOuter, {}));
    // An outer ring of fewer than 3 points contains nothing.
    EXPECT_TRUE(ringNearRing({{0, 0}, {100, 0}}, inside));
    // Only the last point is near.
    Ring lastNear = inside;
    lastNear.push_back({99.9995, 50});
    EXPECT_TRUE(ringNearRing(kOuter, lastNear));
}

TEST(PolygonDiagnostics, dropRingsRemovesOnlyTheNamedRings) {
    const Geometry multi = multiPolygon({Part{kOuter, hole(10, 10, 2)}, Part{box(200, 0, 300, 100)}});
    struct Case {
        const char* name;
        Geometry input;
        std::vector<std::pair<std::uint64_t, std::uint64_t>> named;
        Geometry expected;
    } cases[] = {
        {"a hole", multi, {{0, 1}}, multiPolygon({Part{kOuter}, Part{box(200, 0, 300, 100)}})},
        {"a whole part", multi, {{0, 0}, {0, 1}}, multiPolygon({Part{box(200, 0, 300, 100)}})},
        {"a ring that does not exist", multi, {{5, 1}}, multi},
        {"every ring of a Polygon", polygon({kOuter, hole(10, 10, 2)}), {{0, 0}, {0, 1}}, Geometry(Kind::Polygon, {})},
    };
    for (const auto& c : cases) {
        std::vector<HoleIssue> issues;
        for (auto [part, ring] : c.named) issues.push_back({part, ring, 0, 0, ""});
        EXPECT_EQ(dropRings(c.input, issues), c.expected) << c.name;
    }
}
