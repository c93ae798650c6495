#include "core/GeometryCleanup.hpp"

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/GeometryTestHelpers.hpp"
#include "core/geos/GeosContext.hpp"
#include "support/CrossCheck.hpp"

using namespace QV::Core;
using namespace QV::Core::Geom;
using namespace QV::Test::Geo;

namespace {

constexpr double kFold = 5e-6;
constexpr double kShort = 1e-5;

Geometry withArcs() {
    Geometry g = polygon({box(0, 0, 10, 10)});
    g.arcs().push_back({0, 0.5});
    return g;
}

// A ring of n distinct points on a circle, closed (n + 1 stored points), counter-clockwise.
Ring circle(double cx, double cy, double r, std::size_t n) {
    Ring ring;
    for (std::size_t i = 0; i < n; ++i) {
        const double a = 2 * M_PI * double(i) / double(n);
        ring.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return closed(ring);
}

}  // namespace

TEST(GeometryCleanup, pointSegmentDistanceClampsToTheSegment) {
    struct Case {
        Point p, a, b;
        double expected;
    } cases[] = {
        {{5, 3}, {0, 0}, {10, 0}, 3},     // beside the middle
        {{13, 4}, {0, 0}, {10, 0}, 5},    // beyond b
        {{-3, -4}, {0, 0}, {10, 0}, 5},   // before a
        {{4, 5}, {1, 1}, {1, 1}, 5},      // no length: to a
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(pointSegmentDistance(c.p, c.a, c.b), c.expected);
}

TEST(GeometryCleanup, redundantVertexIsADuplicateOrANarrowFoldOnly) {
    struct Case {
        const char* name;
        Point prev, cur, next;
        bool redundant;
    } cases[] = {
        {"duplicate of prev", {0, 0}, {1e-10, 0}, {5, 5}, true},
        {"duplicate of next", {5, 5}, {0, 0}, {0, 1e-10}, true},
        {"straight continuation", {0, 0}, {1, 0}, {2, 0}, false},
        {"straight and very close", {0, 0}, {1e-8, 0}, {2e-8, 0}, false},
        {"right angle", {0, 0}, {1, 0}, {1, 1}, false},
        {"spike, neighbours 1e-6 apart", {0, 0}, {10, 0}, {0, 1e-6}, true},
        {"spike, neighbours 1e-5 apart", {0, 0}, {10, 0}, {0, 1e-5}, false},
        {"sharp but wide turn", {0, 0}, {10, 0}, {0, 1}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isRedundantVertex(c.prev, c.cur, c.next, kFold), c.redundant) << c.name;
        EXPECT_EQ(isRedundantVertexAt(c.prev, c.cur, c.next, kFold), c.redundant) << c.name;
    }
}

TEST(GeometryCleanup, ringWalksDifferOnRingsOfTooFewPoints) {
    const Ring twoDistinct = {{0, 0}, {1, 0}, {0, 0}};
    std::uint64_t counter = 0;
    EXPECT_EQ(removeRedundantVerticesInRing(twoDistinct, kFold, counter), twoDistinct);
    EXPECT_EQ(counter, 0u);
    EXPECT_TRUE(removeShortEdgesInRing(twoDistinct, kShort, counter).empty());

    // An open ring stays open, a closed one closed.
    const Ring open = {{0, 0}, {10, 0}, {10, 1e-10}, {10, 10}, {0, 10}};
    counter = 0;
    // The first of two duplicates is the one that goes.
    EXPECT_EQ(removeRedundantVerticesInRing(open, kFold, counter), (Ring{{0, 0}, {10, 1e-10}, {10, 10}, {0, 10}}));
    EXPECT_EQ(counter, 1u);
}

TEST(GeometryCleanup, shortEdgeRunsCollapseOntoTheirFirstPoint) {
    struct Case {
        const char* name;
        Ring ring;
        Ring expected;
        std::uint64_t removed;
    } cases[] = {
        {"run along an edge",
         closed({{0, 0}, {4e-6, 0}, {8e-6, 0}, {1.2e-5, 0}, {10, 0}, {10, 10}, {0, 10}}),
         closed({{0, 0}, {1.2e-5, 0}, {10, 0}, {10, 10}, {0, 10}}), 2},
        {"closing edge", closed({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 5e-6}}), box(0, 0, 10, 10), 1},
        {"nothing short", box(0, 0, 1, 1), box(0, 0, 1, 1), 0},
        {"everything within tol", closed({{0, 0}, {5e-6, 0}, {5e-6, 5e-6}}), {}, 2},
    };
    for (const auto& c : cases) {
        std::uint64_t counter = 0;
        EXPECT_EQ(removeShortEdgesInRing(c.ring, kShort, counter), c.expected) << c.name;
        EXPECT_EQ(counter, c.removed) << c.name;
    }
}

namespace {

struct CleanCase {
    const char* name;
    Geometry input;
    Geometry expected;
    std::uint64_t adjusted;
    std::uint64_t discarded;
};

void runCleanCases(const std::vector<CleanCase>& cases,
                   const std::function<CleanupResult(const Geometry&)>& clean) {
    GeosContext context;
    std::vector<Geometry> outputs;
    for (const auto& c : cases) {
        const Geometry before = c.input;
        CleanupResult r = clean(c.input);
        EXPECT_EQ(c.input, before) << c.name << ": input modified";
        EXPECT_EQ(r.geometry, c.expected) << c.name;
        EXPECT_EQ(r.adjusted, c.adjusted) << c.name;
        EXPECT_EQ(r.discarded, c.discarded) << c.name;
        if (!r.geometry.isEmpty() && (r.geometry.kind() == Kind::Polygon || r.geometry.kind() == Kind::MultiPolygon)) {
            EXPECT_EQ(isValidByGeos(context, r.geometry), std::optional<bool>(true)) << c.name;
            outputs.push_back(r.geometry);
        }
    }
    // After the checks above, so that a machine without shapely still runs them.
    QV_NEEDS(::QV::Test::missingPython("shapely.wkb"));
    const auto shapely = shapelyValidity(outputs);
    ASSERT_EQ(shapely.size(), outputs.size());
    for (std::size_t i = 0; i < outputs.size(); ++i) EXPECT_TRUE(shapely[i]) << "shapely, output " << i;
}

}  // namespace

TEST(GeometryCleanup, removeRedundantVerticesCases) {
    const Ring square = box(0, 0, 10, 10);
    const Ring fold = closed({{0, 0}, {10, 0}, {0, 1e-6}});
    std::vector<CleanCase> cases = {
        {"duplicate vertex", polygon({closed({{0, 0}, {10, 0}, {10, 1e-10}, {10, 10}, {0, 10}})}),
         polygon({closed({{0, 0}, {10, 1e-10}, {10, 10}, {0, 10}})}), 1, 0},
        {"collinear vertex stays", polygon({closed({{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}})}),
         polygon({closed({{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}})}), 0, 0},
        {"spike, neighbours 1e-6 apart",
         polygon({closed({{0, 0}, {10, 0}, {10, 10}, {5, 10}, {5, 20}, {4.999999, 10}, {0, 10}})}),
         polygon({closed({{0, 0}, {10, 0}, {10, 10}, {5, 10}, {4.999999, 10}, {0, 10}})}), 1, 0},
        {"spike, neighbours 1e-5 apart stays",
         polygon({closed({{0, 0}, {10, 0}, {10, 10}, {5, 10}, {5, 20}, {4.99999, 10}, {0, 10}})}),
         polygon({closed({{0, 0}, {10, 0}, {10, 10}, {5, 10}, {5, 20}, {4.99999, 10}, {0, 10}})}), 0, 0},
        {"flat-tipped finger 3e-6 wide",
         polygon({closed({{0, 0}, {10, 0}, {10, 10}, {5.000003, 10}, {5.000003, 20}, {5, 20}, {5, 10}, {0, 10}})}),
         polygon({closed({{0, 0}, {10, 0}, {10, 10}, {5.000003, 10}, {5, 10}, {0, 10}})}), 2, 0},
        {"folded outer ring drops its part with its hole",
         multiPolygon({Part{fold, box(1, 1e-7, 2, 2e-7)}, Part{square}}), multiPolygon({Part{square}}), 1, 2},
        {"folded hole goes alone", polygon({square, closed({{1, 1}, {3, 1}, {1, 1 + 1e-6}})}), polygon({square}), 1,
         1},
        {"every ring of a Polygon collapses", polygon({fold}), Geometry(Kind::Polygon, {}), 1, 1},
        {"every part of a MultiPolygon collapses", multiPolygon({Part{fold}, Part{fold}}),
         Geometry(Kind::Polygon, {}), 2, 2},
        {"line passes", Geometry::fromLine({{0, 0}, {1e-10, 0}, {1, 1}}),
         Geometry::fromLine({{0, 0}, {1e-10, 0}, {1, 1}}), 0, 0},
        {"point passes", Geometry::fromPoint({1, 1}), Geometry::fromPoint({1, 1}), 0, 0},
        {"arcs pass", withArcs(), withArcs(), 0, 0},
        {"empty passes", Geometry(Kind::MultiPolygon, {}), Geometry(Kind::MultiPolygon, {}), 0, 0},
    };
    runCleanCases(cases, [](const Geometry& g) { return removeRedundantVertices(g, kFold); });
}

TEST(GeometryCleanup, removeShortEdgesCases) {
    const Ring square = box(0, 0, 10, 10);
    std::vector<CleanCase> cases = {
        {"near-duplicate vertex 5e-6 apart", polygon({closed({{0, 0}, {10, 0}, {10, 5e-6}, {10, 10}, {0, 10}})}),
         polygon({square}), 1, 0},
        {"tiny hole dropped", polygon({square, closed({{5, 5}, {5, 5 + 5e-6}, {5 + 5e-6, 5}})}), polygon({square}), 2,
         1},
        {"whole polygon within tol", polygon({closed({{0, 0}, {5e-6, 0}, {5e-6, 5e-6}})}),
         Geometry(Kind::Polygon, {}), 2, 1},
        {"MultiPolygon keeps the parts that survive",
         multiPolygon({Part{closed({{0, 0}, {5e-6, 0}, {0, 5e-6}})}, Part{box(20, 20, 30, 30)}}),
         multiPolygon({Part{box(20, 20, 30, 30)}}), 2, 1},
        // Gluing the short tip leaves a needle, and its removal a fold 1e-6 deep at its foot: the
        // redundant-vertex pass takes both.
        {"short edge then folds",
         polygon({closed({{0, 0}, {10, 0}, {10, 10}, {5, 10}, {5, 20}, {5 + 8e-6, 20}, {5 + 1e-6, 10}, {0, 10}})}),
         polygon({closed({{0, 0}, {10, 0}, {10, 10}, {5 + 1e-6, 10}, {0, 10}})}), 3, 0},
        {"nothing to do", polygon({square}), polygon({square}), 0, 0},
        {"line passes", Geometry::fromLine({{0, 0}, {1e-6, 0}, {1, 1}}), Geometry::fromLine({{0, 0}, {1e-6, 0}, {1, 1}}),
         0, 0},
        {"arcs pass", withArcs(), withArcs(), 0, 0},
    };
    runCleanCases(cases, [](const Geometry& g) { return removeShortEdges(g, kShort, kFold); });
}

TEST(GeometryCleanup, snapVerticesToEdgesCases) {
    const Ring outer = box(0, 0, 10, 10);
    // Hole rings start at the vertex near the outer ring, so the closing point must move with it.
    auto holeAt = [](Point p) { return closed({p, {4, 5}, {6, 5}}); };
    std::vector<CleanCase> cases = {
        {"hole vertex 2e-6 inside is pushed to 5e-6", polygon({outer, holeAt({5, 2e-6})}),
         polygon({outer, holeAt({5, 5e-6})}), 1, 0},
        {"hole vertex 2e-6 outside is pushed across, inside", polygon({outer, holeAt({5, -2e-6})}),
         polygon({outer, holeAt({5, 5e-6})}), 1, 0},
        {"vertex on the edge goes to the edge's left", polygon({outer, holeAt({5, 0})}),
         polygon({outer, holeAt({5, 5e-6})}), 1, 0},
        {"far enough already", polygon({outer, holeAt({5, 1e-5})}), polygon({outer, holeAt({5, 1e-5})}), 0, 0},
        {"line passes", Geometry::fromLine({{0, 0}, {1, 0}, {0.5, 1e-7}}),
         Geometry::fromLine({{0, 0}, {1, 0}, {0.5, 1e-7}}), 0, 0},
        {"arcs pass", withArcs(), withArcs(), 0, 0},
    };
    GeosContext context;
    runCleanCases(cases, [&](const Geometry& g) { return snapVerticesToEdges(g, context, kFold); });
}

TEST(GeometryCleanup, snapVerticesToEdgesLeavesAVertexThatCannotMove) {
    GeosContext context;
    // The hole also crosses the outer ring far away: no position of the near vertex helps.
    const Geometry crossing = polygon({box(0, 0, 10, 10), closed({{5, 2e-6}, {4, 5}, {20, 5}})});
    CleanupResult r = snapVerticesToEdges(crossing, context, kFold);
    EXPECT_EQ(r.geometry, crossing);
    EXPECT_EQ(r.adjusted, 0u);
    EXPECT_EQ(r.discarded, 1u);

    // Without a usable context every trial is refused.
    GeosContext none(nullptr);
    const Geometry near = polygon({box(0, 0, 10, 10), closed({{5, 2e-6}, {4, 5}, {6, 5}})});
    r = snapVerticesToEdges(near, none, kFold);
    EXPECT_EQ(r.geometry, near);
    EXPECT_EQ(r.adjusted, 0u);
    EXPECT_EQ(r.discarded, 1u);

    for (double tol : {0.0, -1.0, std::nan("")}) {
        r = snapVerticesToEdges(near, context, tol);
        EXPECT_EQ(r.geometry, near);
        EXPECT_EQ(r.adjusted + r.discarded, 0u);
    }
}

TEST(GeometryCleanup, snapVerticesToEdgesSkipsPartsOverFiveThousandPoints) {
    GeosContext context;
    // Points counted with closing points: outer n + 1, hole 4.
    for (std::size_t outerPoints : {4995u, 4996u}) {
        const Ring outer = circle(0, 0, 100, outerPoints);
        // 2e-6 inside the middle of the first outer edge, far from its ends.
        const Point mid{(outer[0].x + outer[1].x) / 2, (outer[0].y + outer[1].y) / 2};
        const double len = std::hypot(mid.x, mid.y);
        const Point near{mid.x - mid.x / len * 2e-6, mid.y - mid.y / len * 2e-6};
        const Geometry g = polygon({outer, closed({near, {50, -10}, {50, 10}})});
        CleanupResult r = snapVerticesToEdges(g, context, kFold);
        const bool processed = outerPoints + 1 + 4 <= 5000;
        EXPECT_EQ(r.adjusted, processed ? 1u : 0u) << outerPoints;
        EXPECT_EQ(r.geometry == g, !processed) << outerPoints;
    }
}

TEST(GeometryCleanup, orientRingsForTheHost) {
    const Ring ccw = box(0, 0, 10, 10);
    const Ring holeCw = reversed(box(2, 2, 4, 4));
    const Ring flatHole = closed({{5, 5}, {6, 5}, {7, 5}});
    // Open and far from the origin: counter-clockwise only once its closing edge is counted.
    const Ring openCcw = {{1000, 1010}, {1000, 1000}, {1010, 1000}, {1010, 1010}};
    struct Case {
        const char* name;
        Geometry input;
        Geometry expected;
    } cases[] = {
        {"already right", polygon({ccw, holeCw}), polygon({ccw, holeCw})},
        {"clockwise outer, counter-clockwise hole", polygon({reversed(ccw), reversed(holeCw)}), polygon({ccw, holeCw})},
        {"flat hole left alone", polygon({ccw, flatHole}), polygon({ccw, flatHole})},
        {"each part of a MultiPolygon", multiPolygon({Part{reversed(ccw)}, Part{box(20, 0, 30, 10), box(22, 2, 24, 4)}}),
         multiPolygon({Part{ccw}, Part{box(20, 0, 30, 10), reversed(box(22, 2, 24, 4))}})},
        {"open ring judged with its closing edge", polygon({openCcw}), polygon({openCcw})},
        {"arcs pass", withArcs(), withArcs()},
        {"line passes", Geometry::fromLine({{1, 0}, {0, 0}}), Geometry::fromLine({{1, 0}, {0, 0}})},
    };
    for (const auto& c : cases) EXPECT_EQ(orientRings(c.input), c.expected) << c.name;
    EXPECT_DOUBLE_EQ(ringSignedArea(openCcw), 100);
    EXPECT_DOUBLE_EQ(ringSignedArea(closed(openCcw)), 100);
    EXPECT_DOUBLE_EQ(ringSignedArea(reversed(ccw)), -100);
    EXPECT_DOUBLE_EQ(ringSignedArea({{0, 0}, {1, 1}}), 0);
}

TEST(GeometryCleanup, isValidByGeosAnswersOnlyWhenGeosCan) {
    GeosContext context;
    GeosContext none(nullptr);
    struct Case {
        const char* name;
        const GeosContext* context;
        Geometry geometry;
        std::optional<bool> expected;
    } cases[] = {
        {"square", &context, polygon({box(0, 0, 1, 1)}), true},
        {"bow tie", &context, Geometry::fromRings({{{0, 0}, {2, 2}, {2, 0}, {0, 2}, {0, 0}}}), false},
        {"unclosed ring GEOS cannot read", &context, Geometry::fromRings({{{0, 0}, {2, 0}, {2, 2}, {0, 2}}}),
         std::nullopt},
        {"no handle", &none, polygon({box(0, 0, 1, 1)}), std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(isValidByGeos(*c.context, c.geometry), c.expected) << c.name;
}

TEST(GeometryCleanup, shapelyCrossCheckTellsValidFromInvalid) {
    QV_NEEDS(::QV::Test::missingPython("shapely.wkb"));
    const auto answers =
        shapelyValidity({polygon({box(0, 0, 1, 1)}), Geometry::fromRings({{{0, 0}, {2, 2}, {2, 0}, {0, 2}, {0, 0}}})});
    EXPECT_EQ(answers, (std::vector<bool>{true, false}));
}

TEST(GeometryCleanup, rebuildPolygonalByKind) {
    std::vector<Part> parts = {Part{box(0, 0, 1, 1)}, Part{box(5, 5, 6, 6)}};
    EXPECT_EQ(rebuildPolygonal(Kind::Polygon, parts), polygon({box(0, 0, 1, 1)}));
    EXPECT_EQ(rebuildPolygonal(Kind::MultiPolygon, parts), multiPolygon(parts));
    EXPECT_EQ(rebuildPolygonal(Kind::Polygon, {}), Geometry(Kind::Polygon, {}));
}
