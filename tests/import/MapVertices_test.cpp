#include "import/MapVertices.hpp"

#include <gtest/gtest.h>

using namespace QV::Core::Geom;

namespace {

// Shifts every vertex and records the order in which the walk visits them.
struct RecordingShift {
    std::vector<Point> seen;
    VertexMapping fn() {
        return [this](std::pair<double, double> v) {
            seen.push_back({v.first, v.second});
            return std::pair<double, double>(v.first + 1000, v.second + 2000);
        };
    }
};

Ring shifted(const Ring& r) {
    Ring out;
    for (const auto& p : r) out.push_back({p.x + 1000, p.y + 2000});
    return out;
}

const Ring kA{{0, 0}, {1, 0}, {1, 1}, {0, 0}};
const Ring kB{{5, 5}, {6, 5}, {6, 6}, {5, 5}};
const Ring kC{{10, 10}, {11, 11}};

}  // namespace

TEST(MapVertices, walksOnlyWhatEachKindUses) {
    struct Case {
        const char* name;
        Geometry input;
        Geometry expected;
        std::vector<Point> visited;
    } cases[] = {
        {"point keeps the first point of the first part",
         Geometry(Kind::Point, {Part{Ring{{3, 4}, {9, 9}}, Ring{{7, 7}}}, Part{Ring{{8, 8}}}}),
         Geometry::fromPoint({1003, 2004}),
         {{3, 4}}},
        {"point whose ring is empty stands for the origin",
         Geometry(Kind::Point, {Part{Ring{}}}),
         Geometry::fromPoint({1000, 2000}),
         {{0, 0}}},
        {"point whose part has no ring stands for the origin",
         Geometry(Kind::Point, {Part{}}),
         Geometry::fromPoint({1000, 2000}),
         {{0, 0}}},
        {"line keeps only the first ring of its first part",
         Geometry(Kind::LineString, {Part{kC, kA}, Part{kB}}),
         Geometry::fromLine(shifted(kC)),
         kC},
        {"polygon keeps every ring of its first part, in order",
         Geometry(Kind::Polygon, {Part{kA, kB}, Part{kC}}),
         Geometry::fromRings({shifted(kA), shifted(kB)}),
         {kA[0], kA[1], kA[2], kA[3], kB[0], kB[1], kB[2], kB[3]}},
        {"multipoint maps each part's first point, origin for an empty part",
         Geometry(Kind::MultiPoint, {Part{Ring{{1, 2}, {3, 3}}}, Part{}, Part{Ring{{5, 6}}}}),
         Geometry(Kind::MultiPoint,
                  {Part{Ring{{1001, 2002}}}, Part{Ring{{1000, 2000}}}, Part{Ring{{1005, 2006}}}}),
         {{1, 2}, {0, 0}, {5, 6}}},
        {"multiline maps each part's first ring",
         Geometry(Kind::MultiLineString, {Part{kC, kA}, Part{kB}}),
         Geometry(Kind::MultiLineString, {Part{shifted(kC)}, Part{shifted(kB)}}),
         {kC[0], kC[1], kB[0], kB[1], kB[2], kB[3]}},
        {"multipolygon maps every ring of every part",
         Geometry(Kind::MultiPolygon, {Part{kA, kB}, Part{kC}}),
         Geometry(Kind::MultiPolygon, {Part{shifted(kA), shifted(kB)}, Part{shifted(kC)}}),
         {kA[0], kA[1], kA[2], kA[3], kB[0], kB[1], kB[2], kB[3], kC[0], kC[1]}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingShift shift;
        Geometry out = mapVertices(c.input, shift.fn());
        EXPECT_EQ(out, c.expected);
        EXPECT_EQ(out.kind(), c.input.kind());
        EXPECT_EQ(shift.seen, c.visited);
    }
}

TEST(MapVertices, arcsAreCopiedNotMapped) {
    Geometry g(Kind::Polygon, {Part{kA}}, {Arc{1, 0.5}, Arc{2, -0.25}});
    RecordingShift shift;
    Geometry out = mapVertices(g, shift.fn());
    EXPECT_EQ(out.arcs(), g.arcs());
    EXPECT_EQ(out.parts()[0][0], shifted(kA));
}

TEST(MapVertices, emptyGeometryIsCopiedWithoutCallingTheMapping) {
    Geometry g(Kind::MultiPolygon, {}, {Arc{3, 1.0}});
    RecordingShift shift;
    Geometry out = mapVertices(g, shift.fn());
    EXPECT_EQ(out, g);
    EXPECT_TRUE(shift.seen.empty());
}
