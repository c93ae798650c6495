#include "api/Geometry.hpp"

#include <gtest/gtest.h>

namespace QV::Host {
namespace {

using Rings = std::vector<std::vector<Coord>>;

std::vector<Coord> square(double x0, double y0, double x1, double y1, bool ccw) {
    std::vector<Coord> r{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    if (!ccw) std::reverse(r.begin(), r.end());
    return r;
}

TEST(HostOutline, fromRingsClosesRingsWithALeadingSlot) {
    Outline o = Outline::fromRings({square(0, 0, 10, 10, true), square(2, 2, 4, 4, false)});
    ASSERT_EQ(11u, o.coords.size());
    EXPECT_EQ((std::vector<std::int32_t>{0, 5, 10}), o.ends);
    EXPECT_EQ(o.coords[1], o.coords[5]);
    EXPECT_EQ(2u, o.ringCount());
    EXPECT_EQ(5u, o.ring(1).size());
    // Already closed rings are not closed twice.
    auto closed = square(0, 0, 1, 1, true);
    closed.push_back(closed.front());
    EXPECT_EQ(6u, Outline::fromRings({closed}).coords.size());
}

TEST(HostOutline, closedOutlineRules) {
    const PolygonRules rules;
    struct Case {
        const char* what;
        Rings rings;
        Code expected;
    } cases[] = {
        {"square", {square(0, 0, 10, 10, true)}, kOk},
        {"square with hole", {square(0, 0, 10, 10, true), square(2, 2, 4, 4, false)}, kOk},
        {"outer clockwise", {square(0, 0, 10, 10, false)}, kErrBadPolygon},
        {"hole counter-clockwise", {square(0, 0, 10, 10, true), square(2, 2, 4, 4, true)}, kErrBadPolygon},
        {"duplicate vertex", {{{0, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 10}}}, kErrBadPolygon},
        {"vertices 0.005 mm apart", {{{0, 0}, {10, 0}, {10.000005, 0}, {10, 10}, {0, 10}}}, kErrBadPolygon},
        {"vertices 0.02 mm apart", {{{0, 0}, {10, 0}, {10, 0.00002}, {10, 10}, {0, 10}}}, kOk},
        {"fold back along a side", {{{0, 0}, {10, 0}, {5, 0}, {5, 5}, {0, 5}}}, kErrBadPolygon},
        {"bow tie", {{{0, 0}, {10, 10}, {10, 0}, {0, 10}}}, kErrBadPolygon},
        {"vertex touching another side", {{{0, 0}, {10, 0}, {10, 10}, {5, 0}, {0, 10}}}, kErrBadPolygon},
        {"hole touching the outline", {square(0, 0, 10, 10, true), square(0, 2, 4, 4, false)}, kErrBadPolygon},
        {"hole vertex on the outline", {square(0, 0, 10, 10, true), {{5, 0}, {3, 3}, {7, 3}}}, kErrBadPolygon},
        {"two holes touching", {square(0, 0, 10, 10, true), square(2, 2, 4, 4, false), square(4, 2, 6, 4, false)},
         kErrBadPolygon},
        {"hole crossing the outline", {square(0, 0, 10, 10, true), square(8, 2, 12, 4, false)}, kErrBadPolygon},
        {"two points", {{{0, 0}, {10, 0}}}, kErrBadParameter},
    };
    for (const auto& c : cases) EXPECT_EQ(c.expected, checkClosedOutline(Outline::fromRings(c.rings), rules)) << c.what;
}

TEST(HostOutline, rulesCanBeRelaxed) {
    PolygonRules rules;
    const Outline cw = Outline::fromRings({square(0, 0, 10, 10, false)});
    EXPECT_EQ(kErrBadPolygon, checkClosedOutline(cw, rules));
    rules.requireOrientation = false;
    EXPECT_EQ(kOk, checkClosedOutline(cw, rules));
    const Outline touching = Outline::fromRings({square(0, 0, 10, 10, true), square(0, 2, 4, 4, false)});
    rules.refuseHoleTouch = false;
    rules.refuseCrossings = false;
    EXPECT_EQ(kOk, checkClosedOutline(touching, rules));
}

TEST(HostOutline, badArraysAreRefusedAsParameters) {
    Outline o = Outline::fromRings({square(0, 0, 10, 10, true)});
    o.ends.back() = static_cast<std::int32_t>(o.coords.size());  // one past the last entry
    EXPECT_EQ(kErrBadParameter, checkClosedOutline(o, {}));
    Outline arc = Outline::fromRings({square(0, 0, 10, 10, true)});
    arc.arcs.push_back({7, 8, 0.5});
    EXPECT_EQ(kErrBadParameter, checkClosedOutline(arc, {}));
}

TEST(HostOutline, openOutlines) {
    EXPECT_EQ(kOk, checkOpenOutline(Outline::fromRings({{{0, 0}, {5, 0}, {5, 5}}}, false), {}));
    EXPECT_EQ(kErrBadParameter, checkOpenOutline(Outline::fromRings({{{0, 0}}}, false), {}));
    EXPECT_EQ(kErrBadPolygon, checkOpenOutline(Outline::fromRings({{{0, 0}, {0, 0}, {5, 5}}}, false), {}));
}

TEST(HostOutline, signedAreaAndBounds) {
    EXPECT_DOUBLE_EQ(100, signedArea(square(0, 0, 10, 10, true)));
    EXPECT_DOUBLE_EQ(-4, signedArea(square(2, 2, 4, 4, false)));
    EXPECT_EQ((Box{-1, 2, 10, 10}), Outline::fromRings({square(-1, 2, 10, 10, true)}).bounds());
}

}  // namespace
}  // namespace QV::Host
