#include "core/Geometry.hpp"

#include <algorithm>
#include <span>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "core/Digest.hpp"
#include "support/CrossCheck.hpp"
#include "support/TestSupport.hpp"

using namespace QV::Core;
using namespace QV::Core::Geom;

namespace {

std::string wkbHex(const Geometry& g) { return toHex(toWkb(g)); }

// Little-endian doubles, written out by hand so that the byte layout is checked independently.
const std::string d0 = "0000000000000000";
const std::string d1 = "000000000000f03f";
const std::string d2 = "0000000000000040";
const std::string d3 = "0000000000000840";
const std::string d4 = "0000000000001040";

Ring square(double x0, double y0, double size, bool counterClockwise = true) {
    Ring r{{x0, y0}, {x0 + size, y0}, {x0 + size, y0 + size}, {x0, y0 + size}, {x0, y0}};
    if (!counterClockwise) std::reverse(r.begin(), r.end());
    return r;
}

}  // namespace

TEST(Geometry, wkbByteLayouts) {
    struct Case {
        const char* name;
        Geometry geometry;
        std::string hex;
    } cases[] = {
        {"empty point is a point at 0 0", Geometry(Kind::Point, {}), "0101000000" + d0 + d0},
        {"point whose ring is empty", Geometry(Kind::Point, {Part{Ring{}}}), "0101000000" + d0 + d0},
        {"point", Geometry::fromPoint({1, 2}), "0101000000" + d1 + d2},
        {"empty linestring", Geometry::fromLine({}), "010200000000000000"},
        {"linestring part without rings", Geometry(Kind::LineString, {Part{}}), "010200000000000000"},
        {"linestring", Geometry::fromLine({{1, 2}, {3, 4}}), "010200000002000000" + d1 + d2 + d3 + d4},
        {"empty polygon", Geometry::fromRings({}), "010300000000000000"},
        {"polygon writes its first part only",
         Geometry(Kind::Polygon, {Part{Ring{{1, 2}}}, Part{Ring{{3, 4}}}}),
         "01030000000100000001000000" + d1 + d2},
        {"empty multipoint", Geometry(Kind::MultiPoint, {}), "010400000000000000"},
        {"multipoint: one point record per part, an empty part as 0 0",
         Geometry(Kind::MultiPoint, {Part{Ring{{1, 2}}}, Part{}}),
         "010400000002000000" "0101000000" + d1 + d2 + "0101000000" + d0 + d0},
        {"empty multilinestring", Geometry(Kind::MultiLineString, {}), "010500000000000000"},
        {"multilinestring writes each part's first ring",
         Geometry(Kind::MultiLineString, {Part{Ring{{1, 2}}, Ring{{3, 4}}}}),
         "010500000001000000" "010200000001000000" + d1 + d2},
        {"empty multipolygon", Geometry(Kind::MultiPolygon, {}), "010600000000000000"},
        {"multipolygon of a polygon with a hole and an empty polygon",
         Geometry(Kind::MultiPolygon, {Part{Ring{{1, 2}}, Ring{{3, 4}, {1, 2}}}, Part{}}),
         "010600000002000000" "01030000000200000001000000" + d1 + d2 + "02000000" + d3 + d4 + d1 + d2 +
             "010300000000000000"},
        {"unknown kind writes nothing", Geometry(static_cast<Kind>(6), {Part{Ring{{1, 2}}}}), ""},
    };
    for (const auto& c : cases) EXPECT_EQ(wkbHex(c.geometry), c.hex) << c.name;
}

TEST(Geometry, areaAndLength) {
    const Ring outer = square(0, 0, 10);
    const Ring openOuter(outer.begin(), outer.end() - 1);
    struct Case {
        const char* name;
        Geometry geometry;
        double area;
        double length;
    } cases[] = {
        {"square", Geometry::fromRings({outer}), 100, 40},
        {"clockwise square", Geometry::fromRings({square(0, 0, 10, false)}), 100, 40},
        {"hole counter-clockwise", Geometry::fromRings({outer, square(2, 2, 2)}), 96, 48},
        {"hole clockwise", Geometry::fromRings({outer, square(2, 2, 2, false)}), 96, 48},
        // The area closes an open ring; the length adds no closing segment.
        {"open square", Geometry::fromRings({openOuter}), 100, 30},
        {"open square, shifted far from the origin",
         Geometry::fromRings({{{500000, 300000}, {500010, 300000}, {500010, 300010}, {500000, 300010}}}), 100, 30},
        {"open triangle", Geometry::fromRings({{{0, 0}, {4, 0}, {0, 3}}}), 6, 9},
        {"ring of two points", Geometry::fromRings({{{0, 0}, {4, 0}}}), 0, 4},
        {"multipolygon adds its parts",
         Geometry::collect(Kind::MultiPolygon,
                           {Geometry::fromRings({outer, square(2, 2, 2)}), Geometry::fromRings({square(20, 0, 1)})}),
         97, 52},
        {"linestring has no area", Geometry::fromLine({{0, 0}, {3, 4}, {3, 0}, {0, 0}}), 0, 12},
        {"multilinestring measures every ring",
         Geometry(Kind::MultiLineString, {Part{Ring{{0, 0}, {0, 2}}}, Part{Ring{{0, 0}, {5, 0}}}}), 0, 7},
        {"point", Geometry::fromPoint({3, 4}), 0, 0},
        {"empty polygon", Geometry::fromRings({}), 0, 0},
        {"polygon part without rings", Geometry(Kind::Polygon, {Part{}}), 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(area(c.geometry), c.area, 1e-9) << c.name;
        EXPECT_NEAR(length(c.geometry), c.length, 1e-9) << c.name;
    }
}

TEST(Geometry, signedAreaClosesOpenRingsAndGivesOrientation) {
    // Away from the origin, so that the closing edge's term is not zero.
    const Ring ccw = square(10, 20, 10);
    const Ring openCcw(ccw.begin(), ccw.end() - 1);
    const Ring cw = square(10, 20, 10, false);
    const Ring openCw(cw.begin(), cw.end() - 1);
    EXPECT_DOUBLE_EQ(signedArea(ccw), 100);
    EXPECT_DOUBLE_EQ(signedArea(openCcw), 100);
    EXPECT_DOUBLE_EQ(signedArea(cw), -100);
    EXPECT_DOUBLE_EQ(signedArea(openCw), -100);
    EXPECT_DOUBLE_EQ(signedArea({{1, 1}, {3, 1}, {1, 4}}), 3);
    EXPECT_DOUBLE_EQ(signedArea({{1, 4}, {3, 1}, {1, 1}}), -3);
    EXPECT_EQ(signedArea({{5, 5}, {6, 6}}), 0);
}

TEST(Geometry, boundsCoverEveryPoint) {
    struct Case {
        const char* name;
        Geometry geometry;
        Bounds bounds;
    } cases[] = {
        {"no parts", Geometry(Kind::Polygon, {}), {0, 0, 0, 0}},
        {"parts without points", Geometry(Kind::MultiPolygon, {Part{Ring{}}, Part{}}), {0, 0, 0, 0}},
        {"single point", Geometry::fromPoint({3, 4}), {3, 4, 3, 4}},
        {"all negative", Geometry::fromLine({{-5, -7}, {-2, -9}}), {-5, -9, -2, -7}},
        {"holes and later parts count",
         Geometry(Kind::MultiPolygon, {Part{Ring{{1, 1}, {2, 2}}, Ring{{0, 5}}}, Part{Ring{}, Ring{{7, -1}}}}),
         {0, -1, 7, 5}},
    };
    for (const auto& c : cases) EXPECT_EQ(c.geometry.bounds(), c.bounds) << c.name;
}

TEST(Geometry, buildersAndKindNames) {
    EXPECT_TRUE(Geometry::fromLine({}).isEmpty());
    EXPECT_EQ(Geometry::fromLine({}).kind(), Kind::LineString);
    EXPECT_TRUE(Geometry::fromRings({}).isEmpty());
    EXPECT_EQ(Geometry::fromRings({}).kind(), Kind::Polygon);
    const auto p = Geometry::fromPoint({1, 2});
    ASSERT_EQ(p.parts().size(), 1u);
    ASSERT_EQ(p.parts()[0].size(), 1u);
    EXPECT_EQ(p.parts()[0][0], (Ring{{1, 2}}));

    const std::pair<int, const char*> names[] = {{0, "Point"},      {1, "LineString"},      {2, "Polygon"},
                                                 {3, "MultiPoint"}, {4, "MultiLineString"}, {5, "MultiPolygon"},
                                                 {6, "Unknown"},    {-1, "Unknown"}};
    for (const auto& [k, name] : names) EXPECT_EQ(Geometry::kindName(static_cast<Kind>(k)), name);
}

TEST(Geometry, collectKeepsPartsAndArcsInOrder) {
    Geometry a = Geometry::fromRings({square(0, 0, 1)});
    a.arcs() = {{0, 1.5}};
    Geometry b = Geometry::fromRings({square(5, 5, 1), square(5.2, 5.2, 0.5)});
    b.arcs() = {{2, -0.5}, {6, 3.0}};
    const auto m = Geometry::collect(Kind::MultiPolygon, {a, b});
    EXPECT_EQ(m.kind(), Kind::MultiPolygon);
    ASSERT_EQ(m.parts().size(), 2u);
    EXPECT_EQ(m.parts()[0], a.parts()[0]);
    EXPECT_EQ(m.parts()[1], b.parts()[0]);
    EXPECT_EQ(m.arcs(), (std::vector<Arc>{{0, 1.5}, {2, -0.5}, {6, 3.0}}));  // not renumbered
    EXPECT_TRUE(m.hasArcs());

    // Two complete Polygon records follow the MultiPolygon header.
    const auto wkb = toWkb(m);
    const auto first = toWkb(a), second = toWkb(b);
    ASSERT_EQ(wkb.size(), 9 + first.size() + second.size());
    EXPECT_EQ(toHex(std::span(wkb).first(9)), "010600000002000000");
    EXPECT_TRUE(std::equal(first.begin(), first.end(), wkb.begin() + 9));
    EXPECT_TRUE(std::equal(second.begin(), second.end(), wkb.begin() + 9 + std::ptrdiff_t(first.size())));
}

TEST(Geometry, arcsChangeNeitherWkbNorHash) {
    const Geometry straight = Geometry::fromRings({square(0, 0, 10), square(2, 2, 2, false)});
    Geometry curved = straight;
    curved.arcs() = {{0, 0.7}, {6, -1.2}};
    EXPECT_FALSE(straight.hasArcs());
    EXPECT_TRUE(curved.hasArcs());
    EXPECT_EQ(toWkb(curved), toWkb(straight));
    EXPECT_EQ(Model::geometryHash(curved), Model::geometryHash(straight));
    EXPECT_EQ(Model::geometryHash(straight), sha256(toWkb(straight)));
    // The hash does follow the straight rings.
    Geometry moved = straight;
    moved.parts()[0][0][1].x = 10.000001;
    EXPECT_NE(Model::geometryHash(moved), Model::geometryHash(straight));
}

TEST(RingContainsPoint, evenOddCrossings) {
    const Ring closedSquare = square(0, 0, 10);
    const Ring openSquare(closedSquare.begin(), closedSquare.end() - 1);
    const Ring diamond{{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
    const Ring uShape{{0, 0}, {6, 0}, {6, 6}, {4, 6}, {4, 2}, {2, 2}, {2, 6}, {0, 6}, {0, 0}};
    struct Case {
        const char* name;
        const Ring& ring;
        double x, y;
        bool inside;
    } cases[] = {
        {"centre of a closed square", closedSquare, 5, 5, true},
        {"centre of an open square (first paired with last)", openSquare, 5, 5, true},
        {"left of the square", closedSquare, -1, 5, false},
        {"right of the square", closedSquare, 15, 5, false},
        {"above the square", closedSquare, 5, 11, false},
        // The ray passes through vertices: each must count once.
        {"diamond, ray through the right vertex", diamond, -0.5, 0, true},
        {"left of the diamond, ray through two vertices", diamond, -2, 0, false},
        {"inside a U", uShape, 1, 4, true},
        {"in the notch of a U", uShape, 3, 4, false},
        {"in the base of a U, ray crossing the notch", uShape, 1, 1, true},
    };
    for (const auto& c : cases) EXPECT_EQ(ringContainsPoint(c.ring, c.x, c.y), c.inside) << c.name;
    EXPECT_FALSE(ringContainsPoint({}, 0, 0));
    EXPECT_FALSE(ringContainsPoint({{0, 0}, {10, 10}}, 5, 5));
}

// Shapely reads our WKB through GEOS: the same geometry (compared through its own WKT writer),
// area and length.
TEST(Geometry, wkbReadsBackInShapely) {
    const auto python = QV::Test::systemPython();
    QV_NEEDS(::QV::Test::missingPython("shapely.wkb"));

    struct Case {
        Geometry geometry;
        const char* wkt;
    } cases[] = {
        {Geometry(Kind::Point, {}), "POINT (0 0)"},
        {Geometry::fromPoint({1.5, -2.25}), "POINT (1.5 -2.25)"},
        {Geometry::fromLine({}), "LINESTRING EMPTY"},
        {Geometry::fromLine({{0, 0}, {3, 4}, {3, 0}}), "LINESTRING (0 0, 3 4, 3 0)"},
        {Geometry::fromRings({}), "POLYGON EMPTY"},
        {Geometry::fromRings({square(0, 0, 10), square(2, 2, 2, false)}),
         "POLYGON ((0 0, 10 0, 10 10, 0 10, 0 0), (2 2, 2 4, 4 4, 4 2, 2 2))"},
        {Geometry(Kind::MultiPoint, {Part{Ring{{1, 2}}}, Part{Ring{{3, 4}}}}), "MULTIPOINT (1 2, 3 4)"},
        {Geometry(Kind::MultiLineString, {Part{Ring{{0, 0}, {0, 2}}}, Part{Ring{{1, 1}, {4, 5}}}}),
         "MULTILINESTRING ((0 0, 0 2), (1 1, 4 5))"},
        {Geometry::collect(Kind::MultiPolygon, {Geometry::fromRings({square(0, 0, 10), square(2, 2, 2)}),
                                                Geometry::fromRings({square(20, 0, 1)})}),
         "MULTIPOLYGON (((0 0, 10 0, 10 10, 0 10, 0 0), (2 2, 4 2, 4 4, 2 4, 2 2)), "
         "((20 0, 21 0, 21 1, 20 1, 20 0)))"},
        {Geometry::fromRings({{{500000.125, 300000.5}, {500100.25, 300000.5}, {500100.25, 300050.75},
                               {500000.125, 300000.5}}}),
         "POLYGON ((500000.125 300000.5, 500100.25 300000.5, 500100.25 300050.75, 500000.125 300000.5))"},
    };

    QV::Test::TempDir dir;
    std::ostringstream lines;
    for (const auto& c : cases) lines << wkbHex(c.geometry) << ';' << c.wkt << '\n';
    QV::Test::writeFile(dir / "cases.txt", lines.str());
    QV::Test::writeFile(dir / "check.py",
                        "import sys, shapely.wkb, shapely.wkt\n"
                        "for line in open(sys.argv[1]):\n"
                        "    h, wkt = line.rstrip('\\n').split(';')\n"
                        "    g = shapely.wkb.loads(bytes.fromhex(h))\n"
                        "    same = g.wkt == shapely.wkt.loads(wkt).wkt\n"
                        "    print('%d %.17g %.17g %s' % (same, g.area, g.length, g.wkt))\n");
    std::string out;
    ASSERT_EQ(QV::Test::runCommand(python + " " + (dir / "check.py").string() + " " + (dir / "cases.txt").string(),
                                   &out),
              0)
        << out;
    std::istringstream in(out);
    for (const auto& c : cases) {
        int same = 0;
        double shapelyArea = 0, shapelyLength = 0;
        std::string theirWkt;
        ASSERT_TRUE(in >> same >> shapelyArea >> shapelyLength) << c.wkt;
        std::getline(in, theirWkt);
        EXPECT_EQ(same, 1) << c.wkt << " read back as" << theirWkt;
        EXPECT_NEAR(area(c.geometry), shapelyArea, 1e-6) << c.wkt;
        EXPECT_NEAR(length(c.geometry), shapelyLength, 1e-6) << c.wkt;
    }
}
