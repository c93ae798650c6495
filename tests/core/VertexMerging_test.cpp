#include "core/VertexMerging.hpp"

#include <gtest/gtest.h>

#include "core/GeometryTestHelpers.hpp"

using namespace QV::Core::Geom;
using QV::Test::Geo::box;
using QV::Test::Geo::multiPolygon;
using QV::Test::Geo::polygon;

TEST(VertexMerging, mergesCloseVerticesAlongLinesAndRings) {
    constexpr double tol = 1e-9;
    struct Case {
        const char* name;
        Geometry input;
        Geometry expected;
    } cases[] = {
        {"ring with a repeated vertex loses it",
         polygon({{{0, 0}, {1, 0}, {1, 0}, {0, 1}, {0, 0}}}), polygon({{{0, 0}, {1, 0}, {0, 1}, {0, 0}}})},
        {"ring ending 1e-10 from its start closes exactly",
         polygon({{{0, 0}, {1, 0}, {0, 1}, {1e-10, 0}}}), polygon({{{0, 0}, {1, 0}, {0, 1}, {0, 0}}})},
        {"closed ring stays closed", polygon({box(0, 0, 1, 1)}), polygon({box(0, 0, 1, 1)})},
        {"ring that would fall below four points is kept as given",
         polygon({{{0, 0}, {1, 0}, {1, 1e-10}, {0, 0}}}), polygon({{{0, 0}, {1, 0}, {1, 1e-10}, {0, 0}}})},
        {"two-point line 1e-10 long is kept", Geometry::fromLine({{0, 0}, {1e-10, 0}}),
         Geometry::fromLine({{0, 0}, {1e-10, 0}})},
        {"a point exactly one tolerance away is dropped",
         Geometry::fromLine({{0, 0}, {1e-9, 0}, {5, 0}}), Geometry::fromLine({{0, 0}, {5, 0}})},
        {"only the distance to the last kept point counts (drift)",
         Geometry::fromLine({{0, 0}, {0.6e-9, 0}, {1.2e-9, 0}, {1.8e-9, 0}, {5, 0}}),
         Geometry::fromLine({{0, 0}, {1.2e-9, 0}, {5, 0}})},
        {"multilinestring part by part",
         Geometry(Kind::MultiLineString, {{{{0, 0}, {0, 0}, {1, 1}}}, {{{2, 2}, {3, 3}}}}),
         Geometry(Kind::MultiLineString, {{{{0, 0}, {1, 1}}}, {{{2, 2}, {3, 3}}}})},
        {"multipolygon holes too",
         multiPolygon({{box(0, 0, 4, 4), {{1, 1}, {1, 2}, {1, 2}, {2, 2}, {1, 1}}}, {box(9, 9, 10, 10)}}),
         multiPolygon({{box(0, 0, 4, 4), {{1, 1}, {1, 2}, {2, 2}, {1, 1}}}, {box(9, 9, 10, 10)}})},
    };
    for (const auto& c : cases) EXPECT_EQ(mergeCloseVertices(c.input, tol), c.expected) << c.name;
}

TEST(VertexMerging, leavesPointsEmptyValuesAndArcsAlone) {
    const Geometry arcs(Kind::Polygon, {{{{0, 0}, {1, 0}, {1, 0}, {0, 1}, {0, 0}}}}, {Arc{0, 1.0}});
    const Geometry unchanged[] = {
        Geometry::fromPoint({1, 1}),
        Geometry(Kind::MultiPoint, {{{{1, 1}}}, {{{1, 1}}}}),
        Geometry(Kind::Polygon, {}),
        arcs,
    };
    for (const auto& g : unchanged) EXPECT_EQ(mergeCloseVertices(g, 1e-9), g);
}
