#include "core/VertexSnapping.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/GeometryCleanup.hpp"
#include "core/GeometryTestHelpers.hpp"
#include "core/geos/GeosContext.hpp"
#include "support/CrossCheck.hpp"

using namespace QV::Core;
using namespace QV::Core::Geom;
using namespace QV::Test::Geo;

namespace {

constexpr double kTol = 1e-5;

struct SnapCase {
    const char* name;
    std::vector<Geometry> input;
    std::vector<Geometry> expected;
    std::uint64_t moved = 0;
    std::vector<std::uint64_t> changed;
    std::vector<std::uint64_t> failed;
    std::uint64_t repaired = 0;
    std::uint64_t wide = 0;
    double largestShift = 0;
    bool withContext = true;
};

// A square with a slot cut in from the left, narrowing to a point at (5, 5 + g/2); the slot's
// mouth is g wide.
Geometry slotted(double g) {
    return polygon({closed({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 5 + g}, {5, 5 + g / 2}, {0, 5}})});
}

// A line running into the slot's mouth across its two corners, which makes them one group that
// would collapse one of its edges.
Geometry mouthLine(double g) { return Geometry::fromLine({{-3, 5 + g}, {0, 5 + g}, {0, 5}, {-3, 5}}); }

// A fold (B) between A = (0, 0) and C = (0, 1e-6): GEOS finds it valid, but gluing A and C
// leaves needles, and the redundant-vertex repair takes the whole ring.
Geometry needle() { return polygon({closed({{0, 0}, {10, 0}, {0, 1e-6}, {-5, 5}})}); }

// A square whose last vertex lies 4e-6 above its first: the closing edge would collapse.
Geometry squareWithShortClosingEdge(double x) {
    return polygon({closed({{x, 0}, {x + 10, 0}, {x + 10, 10}, {x, 10}, {x, 4e-6}})});
}

void runSnapCases(const std::vector<SnapCase>& cases) {
    GeosContext context;
    std::vector<Geometry> validOutputs;
    for (const auto& c : cases) {
        std::vector<Geometry> geometries = c.input;
        const SnapReport r = snapVertices(geometries, c.withContext ? &context : nullptr, kTol);
        ASSERT_EQ(geometries.size(), c.expected.size()) << c.name;
        for (std::size_t i = 0; i < geometries.size(); ++i) EXPECT_EQ(geometries[i], c.expected[i]) << c.name << " #" << i;
        EXPECT_EQ(r.movedPoints, c.moved) << c.name;
        EXPECT_EQ(r.changedIndices, c.changed) << c.name;
        EXPECT_EQ(r.changedGeometries, c.changed.size()) << c.name;
        EXPECT_EQ(r.failedIndices, c.failed) << c.name;
        EXPECT_EQ(r.failedGeometries, c.failed.size()) << c.name;
        EXPECT_EQ(r.repairedGeometries, c.repaired) << c.name;
        EXPECT_EQ(r.wideClusters, c.wide) << c.name;
        EXPECT_NEAR(r.largestShift, c.largestShift, 1e-15) << c.name;
        if (!c.withContext) continue;
        for (std::uint64_t i : c.changed) {
            const Geometry& g = geometries[i];
            if (g.kind() != Kind::Polygon && g.kind() != Kind::MultiPolygon) continue;
            EXPECT_EQ(isValidByGeos(context, g), std::optional<bool>(true)) << c.name << " #" << i;
            validOutputs.push_back(g);
        }
    }
    // After the checks above, so that a machine without shapely still runs them.
    QV_NEEDS(::QV::Test::missingPython("shapely.wkb"));
    const auto shapely = shapelyValidity(validOutputs);
    ASSERT_EQ(shapely.size(), validOutputs.size());
    for (std::size_t i = 0; i < validOutputs.size(); ++i) EXPECT_TRUE(shapely[i]) << "shapely, output " << i;
}

}  // namespace

TEST(VertexSnapping, groupsMoveOnlyWhenTheyWouldHarmARing) {
    const double g = 8e-6;
    std::vector<SnapCase> cases = {
        {"shared corner written twice, nothing collapses",
         {polygon({box(-10, 0, 0, 10)}), polygon({closed({{0.000004, 0}, {10, 0}, {10, 10}, {0.000004, 10}})})},
         {polygon({box(-10, 0, 0, 10)}), polygon({closed({{0.000004, 0}, {10, 0}, {10, 10}, {0.000004, 10}})})},
         0, {}, {}},
        {"collapsing edge glued in both features",
         {polygon({closed({{0, 0}, {0.000004, 0}, {10, 0}, {10, 10}, {0, 10}})}),
          polygon({closed({{0.000004, 0}, {10, -10}, {0, -10}})})},
         {polygon({box(0, 0, 10, 10)}), polygon({closed({{0, 0}, {10, -10}, {0, -10}})})},
         1, {0, 1}, {}, 0, 0, 4e-6},
        {"chain spread wider than twice tol",
         {polygon({closed({{0, 0}, {8e-6, 0}, {1.6e-5, 0}, {2.4e-5, 0}, {10, 0}, {10, 10}, {0, 10}})})},
         {polygon({closed({{0, 0}, {8e-6, 0}, {1.6e-5, 0}, {2.4e-5, 0}, {10, 0}, {10, 10}, {0, 10}})})},
         0, {}, {}, 0, 1, 0},
        {"triangle glued to a point fails and stays",
         {polygon({closed({{0, 0}, {5e-6, 0}, {0, 5e-6}})})},
         {polygon({closed({{0, 0}, {5e-6, 0}, {0, 5e-6}})})},
         2, {}, {0}, 0, 0, 5e-6},
        {"valid polygon made invalid without a fold to remove fails and stays",
         {slotted(g), mouthLine(g)},
         {slotted(g), Geometry::fromLine({{-3, 5 + g}, {0, 5}, {-3, 5}})},
         1, {1}, {0}, 0, 0, g},
        {"without a context the same polygon is taken as snapped",
         {slotted(g), mouthLine(g)},
         {polygon({closed({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 5}, {5, 5 + g / 2}, {0, 5}})}),
          Geometry::fromLine({{-3, 5 + g}, {0, 5}, {-3, 5}})},
         1, {0, 1}, {}, 0, 0, g, false},
        {"needle repaired by removing its tip first",
         {polygon({closed({{0, 0}, {10, 0}, {10, 10}, {5, 10}, {5, 20}, {4.999999, 10}, {0, 10}})})},
         {polygon({closed({{0, 0}, {10, 0}, {10, 10}, {4.999999, 10}, {0, 10}})})},
         1, {0}, {}, 1, 0, 1e-6},
        {"repeated point cleaned once anything moves",
         {squareWithShortClosingEdge(0), polygon({closed({{50, 0}, {60, 0}, {60, 0}, {60, 10}, {50, 10}})})},
         {polygon({box(0, 0, 10, 10)}), polygon({box(50, 0, 60, 10)})},
         1, {0, 1}, {}, 0, 0, 4e-6},
        {"points and lines move with their group",
         {squareWithShortClosingEdge(0), Geometry(Kind::MultiPoint, {Part{Ring{{0, 4e-6}}}, Part{Ring{{7, 7}}}}),
          Geometry::fromLine({{-5, 4e-6}, {0, 4e-6}})},
         {polygon({box(0, 0, 10, 10)}), Geometry(Kind::MultiPoint, {Part{Ring{{0, 0}}}, Part{Ring{{7, 7}}}}),
          Geometry::fromLine({{-5, 4e-6}, {0, 0}})},
         1, {0, 1, 2}, {}, 0, 0, 4e-6},
    };
    runSnapCases(cases);
}

TEST(VertexSnapping, needleGroupsThatBreakAGeometryAreLeftAloneOnRetry) {
    // In the first pass gluing the needle's group breaks it beyond repair (the repair would leave
    // nothing); gluing only collapsing groups leaves it sound, so the needle group is dropped and
    // only the other feature's edge is glued.
    std::vector<SnapCase> cases = {
        {"needle next to a collapsing edge",
         {needle(), squareWithShortClosingEdge(20)},
         {needle(), polygon({box(20, 0, 30, 10)})},
         1, {1}, {}, 0, 0, 4e-6},
        {"needle alone: nothing moves in the end", {needle()}, {needle()}, 0, {}, {}},
    };
    runSnapCases(cases);
}

TEST(VertexSnapping, arcsAndEmptyGeometriesTakeNoPart) {
    Geometry arcs = polygon({closed({{0, 4e-6}, {-10, 0}, {-10, 10}})});
    arcs.arcs().push_back({0, 0.25});
    std::vector<SnapCase> cases = {
        {"arc vertex neither joins nor moves",
         {squareWithShortClosingEdge(0), arcs, Geometry(Kind::Polygon, {})},
         {polygon({box(0, 0, 10, 10)}), arcs, Geometry(Kind::Polygon, {})},
         1, {0}, {}, 0, 0, 4e-6},
        // Alone, the arc polygon's point does not make a group with the line's.
        {"only arcs near", {arcs, Geometry::fromLine({{0, 0}, {0, 4e-6}, {5, 5}})},
         {arcs, Geometry::fromLine({{0, 0}, {5, 5}})}, 1, {1}, {}, 0, 0, 4e-6},
    };
    runSnapCases(cases);
}

TEST(VertexSnapping, nonPositiveToleranceChangesNothing) {
    const std::vector<Geometry> input = {squareWithShortClosingEdge(0)};
    GeosContext context;
    for (double tol : {0.0, -1e-5, std::nan("")}) {
        std::vector<Geometry> geometries = input;
        const SnapReport r = snapVertices(geometries, &context, tol);
        EXPECT_EQ(geometries, input);
        EXPECT_EQ(r.movedPoints + r.changedGeometries + r.failedGeometries + r.wideClusters, 0u);
        EXPECT_TRUE(r.changedIndices.empty());
        EXPECT_EQ(r.largestShift, 0);
    }
}

TEST(VertexSnapping, rebuildFromRingsReportsChangesAndDegenerateRings) {
    std::vector<Geometry> geometries = {squareWithShortClosingEdge(0)};
    SnapState state;
    state.tol = kTol;
    state.geometries = &geometries;
    const Ring ring = geometries[0].parts()[0][0];
    for (const auto& p : ring) {
        if (state.ids.try_emplace(SnapState::keyOf(p), state.points.size()).second) state.points.push_back(p);
    }
    std::vector<std::size_t> identity(state.points.size());
    for (std::size_t i = 0; i < identity.size(); ++i) identity[i] = i;

    bool changed = true;
    auto same = rebuildFromRings(geometries[0], state, identity, changed);
    EXPECT_FALSE(changed);
    ASSERT_TRUE(same.has_value());
    EXPECT_EQ(*same, geometries[0]);

    // Everything onto the first point: the ring collapses, but it did change.
    std::vector<std::size_t> allToFirst(state.points.size(), 0);
    auto collapsed = rebuildFromRings(geometries[0], state, allToFirst, changed);
    EXPECT_TRUE(changed);
    EXPECT_FALSE(collapsed.has_value());
}

TEST(VertexSnapping, groupsAreThoseOfEveryPairOfNeighbouringCells) {
    // Every pair of points in the same or neighbouring tol-wide cells and at most tol apart, by
    // brute force, against the grouping the snapping uses; points that cannot be placed in the
    // grid (not finite, out of range) share the bottom cell.
    struct Caz {
        const char* name;
        double spread;     // clusters within this of their centre
        int clusters, perCluster;
    };
    const Caz cases[] = {
        {"lone points", 0, 400, 1},
        {"pairs across cell borders", 1.2 * kTol, 200, 2},
        {"chains longer than tol", 3 * kTol, 60, 8},
        {"dense clusters in one cell", 0.3 * kTol, 50, 6},
    };
    std::uint64_t seed = 12345;
    auto next = [&] {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(seed >> 11) / 9007199254740992.0;
    };
    for (const auto& c : cases) {
        SnapState st;
        st.tol = kTol;
        for (int k = 0; k < c.clusters; ++k) {
            // Centres on a coarse lattice near cell corners, some at negative coordinates.
            const double cx = std::floor(next() * 40 - 20) * 3 * kTol, cy = std::floor(next() * 40 - 20) * 3 * kTol;
            for (int m = 0; m < c.perCluster; ++m)
                st.points.push_back({cx + (next() * 2 - 1) * c.spread, cy + (next() * 2 - 1) * c.spread});
        }
        st.points.push_back({std::nan(""), 0});
        st.points.push_back({1e300, 5e-6});
        st.points.push_back({-1e300, 0});
        st.points.push_back({std::numeric_limits<double>::infinity(), 1});

        groupPoints(st);

        const std::size_t n = st.points.size();
        std::vector<std::size_t> reference(n);
        for (std::size_t i = 0; i < n; ++i) reference[i] = i;
        auto root = [&](std::size_t i) {
            while (reference[i] != i) i = reference[i];
            return i;
        };
        auto near = [](std::int64_t a, std::int64_t b) {
            const std::uint64_t d = static_cast<std::uint64_t>(a) - static_cast<std::uint64_t>(b);
            return d == 0 || d == 1 || d == ~std::uint64_t{0};
        };
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t j = i + 1; j < n; ++j) {
                const auto a = st.cellOf(st.points[i]), b = st.cellOf(st.points[j]);
                if (!near(a.col, b.col) || !near(a.row, b.row)) continue;
                if (std::hypot(st.points[i].x - st.points[j].x, st.points[i].y - st.points[j].y) > kTol) continue;
                const std::size_t ri = root(i), rj = root(j);
                if (ri != rj) reference[std::max(ri, rj)] = std::min(ri, rj);
            }
        std::size_t grouped = 0;
        for (std::size_t i = 0; i < n; ++i) {
            reference[i] = root(i);
            if (reference[i] != i) ++grouped;
        }
        EXPECT_EQ(st.parent, reference) << c.name;
        if (c.spread > 0) {
            EXPECT_GT(grouped, 0u) << c.name << ": the case must group something";
        }
    }
}

TEST(VertexSnapping, pointIdsKeepEveryPositionThroughGrowth) {
    // Positions told apart by their bits (0 and -0 are two), each keeping its first id through
    // the table's growth; unknown positions are not found.
    SnapState::PointIds ids;
    const std::size_t n = 5000;
    auto at = [](std::size_t i) { return Point{static_cast<double>(i % 97) * 0.5, static_cast<double>(i / 97)}; };
    for (std::size_t i = 0; i < n; ++i) {
        const auto [id, added] = ids.try_emplace(SnapState::keyOf(at(i)), i);
        EXPECT_TRUE(added);
        EXPECT_EQ(id, i);
    }
    for (std::size_t i = 0; i < n; ++i) {
        const auto [id, added] = ids.try_emplace(SnapState::keyOf(at(i)), n + i);
        EXPECT_FALSE(added);
        EXPECT_EQ(id, i);
        EXPECT_EQ(ids.find(SnapState::keyOf(at(i))), i);
    }
    EXPECT_EQ(ids.size(), n);
    EXPECT_FALSE(ids.find(SnapState::keyOf({0.25, 0})).has_value());
    EXPECT_TRUE(ids.try_emplace(SnapState::keyOf({-0.0, 0.0}), n).second);
    EXPECT_EQ(ids.find(SnapState::keyOf({0.0, 0.0})), 0u);
    EXPECT_FALSE(SnapState::PointIds{}.find(SnapState::keyOf({0, 0})).has_value());
}
