// The conversions, measures, predicates and constructive operations of GeosGeometry, checked
// against the real GEOS, and its failure paths through a function table whose entries fail.

#include "core/geos/GeosGeometry.hpp"

#include <geos_c.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/GeometryTestHelpers.hpp"
#include "core/geos/GeosContext.hpp"
#include "core/geos/detail/GeosApi.hpp"

using namespace QV::Core;
using QV::Test::Geo::box;
using QV::Test::Geo::multiPolygon;
using QV::Test::Geo::polygon;
using Geom::Geometry;
using Geom::Kind;

namespace {

GeosGeometry make(const GeosContext& context, const Geometry& g) {
    auto made = GeosGeometry::fromGeometry(context, g);
    EXPECT_TRUE(made.has_value()) << (made ? "" : made.error().message);
    return std::move(*made);
}

// Hand-written little-endian WKB for shapes the own writer cannot make (empty members, Z, M,
// collections).
struct Wkb {
    std::vector<std::uint8_t> bytes;
    Wkb& header(std::uint32_t type) {
        bytes.push_back(1);
        return u32(type);
    }
    Wkb& u32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        return *this;
    }
    Wkb& f64(double d) {
        const auto v = std::bit_cast<std::uint64_t>(d);
        for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        return *this;
    }
};

GeosGeometry fromBytes(const GeosContext& context, const std::vector<std::uint8_t>& wkb) {
    auto g = GeosGeometry::fromWkb(context, wkb);
    EXPECT_TRUE(g.has_value()) << (g ? "" : g.error().message);
    return std::move(*g);
}

const Geos::Api& realApi() { return **Geos::api(); }

// A GEOS entry that always answers `Value` (0, 2 or null: GEOS's failure answers).
template <auto Value, class R, class... A>
R failing(A...) {
    return static_cast<R>(Value);
}
template <auto Value, class R, class... A>
void setFailing(R (*&entry)(A...)) {
    entry = &failing<Value, R, A...>;
}

void expectGeosError(const Error& e, const std::string& message, const std::string& where) {
    EXPECT_EQ(e.code, ErrorCode::Geos);
    EXPECT_EQ(e.message, message);
    EXPECT_EQ(e.where, "GeosGeometry::" + where);
    EXPECT_FALSE(e.nativeCode.has_value());
    EXPECT_EQ(e.subiect, "");
}

}  // namespace

TEST(GeosGeometryConvert, roundTripsEveryKindThroughGeos) {
    GeosContext context;
    const Geometry cases[] = {
        Geometry::fromPoint({2.5, -1}),
        Geometry::fromLine({{0, 0}, {1, 1}, {2, 0}}),
        polygon({box(0, 0, 10, 10), QV::Test::Geo::reversed(box(2, 2, 4, 4))}),
        Geometry(Kind::MultiPoint, {{{{1, 2}}}, {{{3, 4}}}}),
        Geometry(Kind::MultiLineString, {{{{0, 0}, {1, 0}}}, {{{5, 5}, {6, 6}, {7, 5}}}}),
        multiPolygon({{box(0, 0, 1, 1)}, {box(5, 5, 7, 7), QV::Test::Geo::reversed(box(5.5, 5.5, 6, 6))}}),
    };
    for (const auto& g : cases) {
        auto geos = make(context, g);
        auto back = geos.toGeometry();
        ASSERT_TRUE(back.has_value()) << back.error().message;
        EXPECT_EQ(*back, g);
        // GEOS writes what the own writer wrote: two dimensions, little-endian on this machine.
        auto wkb = geos.toWkb();
        ASSERT_TRUE(wkb.has_value());
        EXPECT_EQ(*wkb, Geom::toWkb(g));
    }
}

TEST(GeosGeometryConvert, emptyAndUnusualShapesDecodeAsDocumented) {
    GeosContext context;
    const double nan = std::nan("");
    struct Case {
        const char* name;
        std::vector<std::uint8_t> wkb;
        bool decodes;
        Geometry expected;
    } cases[] = {
        // An empty polygon has nothing to draw: it decodes to a value without parts, not to a
        // polygon holding one ring without points.
        {"empty polygon", Wkb().header(3).u32(0).bytes, true, Geometry(Kind::Polygon, {})},
        {"empty point", Wkb().header(1).f64(nan).f64(nan).bytes, true, Geometry::fromPoint({0, 0})},
        {"empty linestring", Wkb().header(2).u32(0).bytes, true, Geometry(Kind::LineString, {})},
        {"empty multipolygon", Wkb().header(6).u32(0).bytes, true, Geometry(Kind::MultiPolygon, {})},
        {"multipolygon with an empty member",
         [] {
             Wkb w;
             w.header(6).u32(2).header(3).u32(0).header(3).u32(1).u32(4);
             for (auto [x, y] : {std::pair{0.0, 0.0}, {1.0, 0.0}, {0.0, 1.0}, {0.0, 0.0}}) w.f64(x).f64(y);
             return w.bytes;
         }(),
         true, multiPolygon({{{{0, 0}, {1, 0}, {0, 1}, {0, 0}}}})},
        {"3D point (ISO)", Wkb().header(1001).f64(1).f64(2).f64(3).bytes, true, Geometry::fromPoint({1, 2})},
        {"3D line (EWKB)", Wkb().header(0x80000002u).u32(2).f64(0).f64(0).f64(9).f64(4).f64(3).f64(9).bytes, true,
         Geometry::fromLine({{0, 0}, {4, 3}})},
        {"collection", Wkb().header(7).u32(1).header(1).f64(1).f64(1).bytes, false, {}},
        {"empty collection", Wkb().header(7).u32(0).bytes, false, {}},
    };
    for (const auto& c : cases) {
        auto g = fromBytes(context, c.wkb);
        auto decoded = g.toGeometry();
        if (!c.decodes) {
            ASSERT_FALSE(decoded.has_value()) << c.name;
            expectGeosError(decoded.error(), "unsupported geometry type for decode", "toGeometry");
            continue;
        }
        ASSERT_TRUE(decoded.has_value()) << c.name << ": " << decoded.error().message;
        EXPECT_EQ(*decoded, c.expected) << c.name;
    }
    // A 3D geometry is written back in two dimensions.
    auto line3d = fromBytes(context, cases[6].wkb);
    EXPECT_EQ(*line3d.hasZ(), true);
    auto written = line3d.toWkb();
    ASSERT_TRUE(written.has_value());
    EXPECT_EQ(*written, Geom::toWkb(Geometry::fromLine({{0, 0}, {4, 3}})));
    EXPECT_EQ(*fromBytes(context, *written).hasZ(), false);
}

TEST(GeosGeometryMeasures, areaLengthDistanceAndBounds) {
    GeosContext context;
    auto square = make(context, polygon({box(0, 0, 10, 10), QV::Test::Geo::reversed(box(2, 2, 4, 4))}));
    auto line = make(context, Geometry::fromLine({{20, 0}, {23, 4}}));
    auto empty = fromBytes(context, Wkb().header(3).u32(0).bytes);
    EXPECT_DOUBLE_EQ(*square.area(), 96);
    EXPECT_DOUBLE_EQ(*square.length(), 48);  // outline and hole
    EXPECT_DOUBLE_EQ(*line.length(), 5);
    EXPECT_DOUBLE_EQ(*line.area(), 0);
    EXPECT_DOUBLE_EQ(*square.distance(line), 10);
    EXPECT_EQ(square.bounds(), (Geom::Bounds{0, 0, 10, 10}));
    EXPECT_EQ(line.bounds(), (Geom::Bounds{20, 0, 23, 4}));
    EXPECT_EQ(empty.bounds(), (Geom::Bounds{}));
    EXPECT_DOUBLE_EQ(*empty.area(), 0);
}

TEST(GeosGeometryPredicates, answerAsGeosDoes) {
    GeosContext context;
    auto a = make(context, polygon({box(0, 0, 10, 10)}));
    auto neighbour = make(context, polygon({box(10, 0, 20, 10)}));
    auto overlapping = make(context, polygon({box(5, 5, 15, 15)}));
    auto inside = make(context, polygon({box(2, 2, 3, 3)}));
    auto apart = make(context, polygon({box(30, 30, 31, 31)}));
    struct Case {
        const char* name;
        const GeosGeometry* left;
        const GeosGeometry* right;
        bool intersects, touches, within;
    } cases[] = {
        {"shared edge", &a, &neighbour, true, true, false},
        {"overlap", &a, &overlapping, true, false, false},
        {"inside", &inside, &a, true, false, true},
        {"container", &a, &inside, true, false, false},
        {"apart", &a, &apart, false, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(*c.left->intersects(*c.right), c.intersects) << c.name;
        EXPECT_EQ(*c.left->touches(*c.right), c.touches) << c.name;
        EXPECT_EQ(*c.left->within(*c.right), c.within) << c.name;
    }
    EXPECT_EQ(*a.isEmpty(), false);
    EXPECT_EQ(*fromBytes(context, Wkb().header(3).u32(0).bytes).isEmpty(), true);
    EXPECT_EQ(*a.hasZ(), false);
    EXPECT_EQ(*fromBytes(context, Wkb().header(1001).f64(1).f64(2).f64(3).bytes).hasZ(), true);
    EXPECT_EQ(*a.hasM(), false);
    // An XYM point: GEOS before 3.12 drops the M as it reads, later versions keep and report it.
    auto withM = fromBytes(context, Wkb().header(2001).f64(1).f64(2).f64(3).bytes);
    EXPECT_EQ(*withM.hasM(), realApi().GEOSHasM_r != nullptr);
}

TEST(GeosGeometryOps, constructiveOperationsMatchGeos) {
    GeosContext context;
    auto square = make(context, polygon({box(0, 0, 10, 10)}));
    auto other = make(context, polygon({box(5, 5, 15, 15)}));
    auto axis = make(context, Geometry::fromLine({{0, 0}, {100, 0}}));

    auto outline = square.boundary();
    ASSERT_TRUE(outline.has_value());
    EXPECT_DOUBLE_EQ(*outline->length(), 40);
    EXPECT_EQ(outline->toGeometry()->kind(), Kind::LineString);

    auto flat = axis.bufferStyled(5, 30, 2, false);
    ASSERT_TRUE(flat.has_value());
    EXPECT_NEAR(*flat->area(), 1000, 1e-9);
    EXPECT_EQ(flat->bounds(), (Geom::Bounds{0, -5, 100, 5}));
    auto left = axis.bufferStyled(10, 30, 2, true);
    ASSERT_TRUE(left.has_value());
    EXPECT_NEAR(*left->area(), 1000, 1e-9);
    EXPECT_EQ(left->bounds(), (Geom::Bounds{0, 0, 100, 10}));  // left of the direction of travel
    auto round = axis.bufferStyled(5, 8, 1, false);
    EXPECT_GT(*round->area(), 1000 + 70);  // two half discs of radius 5 added

    EXPECT_DOUBLE_EQ(*square.difference(other)->area(), 75);
    EXPECT_DOUBLE_EQ(*square.intersection(other)->area(), 25);

    auto crossing = make(context, Geometry(Kind::MultiLineString, {{{{0, 0}, {10, 10}}}, {{{0, 10}, {10, 0}}}}));
    auto noded = crossing.node();
    ASSERT_TRUE(noded.has_value());
    EXPECT_EQ(noded->toGeometry()->parts().size(), 4u);

    auto inner = square.pointOnSurface();
    ASSERT_TRUE(inner.has_value());
    EXPECT_TRUE(*inner->within(square));

    auto centre = square.maximumInscribedCircleCenter(0.01);
    ASSERT_TRUE(centre.has_value());
    auto c = centre->toGeometry();
    ASSERT_TRUE(c.has_value());
    EXPECT_EQ(c->kind(), Kind::Point);
    EXPECT_NEAR(c->parts()[0][0][0].x, 5, 0.01);
    EXPECT_NEAR(c->parts()[0][0][0].y, 5, 0.01);

    auto wobbly = make(context, polygon({{{0, 0}, {5, 0.001}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}}));
    auto simple = wobbly.simplifyPreservingTopology(0.01);
    ASSERT_TRUE(simple.has_value());
    EXPECT_EQ(QV::Test::Geo::pointCount(*simple->toGeometry()), 5u);

    auto near = make(context, polygon({{{0.05, 0}, {10, 0}, {10, 10}, {0, 10}, {0.05, 0}}}));
    auto snapped = near.snappedTo(square, 0.1);
    ASSERT_TRUE(snapped.has_value());
    EXPECT_DOUBLE_EQ(*snapped->area(), 100);

    auto bowTie = make(context, Geometry::fromRings({{{0, 0}, {2, 2}, {2, 0}, {0, 2}, {0, 0}}}));
    auto repaired = bowTie.makeValidStructure();
    ASSERT_TRUE(repaired.has_value());
    EXPECT_TRUE(*repaired->isValid());
    EXPECT_DOUBLE_EQ(*repaired->area(), 2);
    EXPECT_EQ(repaired->handle(), bowTie.handle());

    auto triangles = square.constrainedDelaunayTriangles();
    ASSERT_TRUE(triangles.has_value());
    ASSERT_EQ(triangles->size(), 2u);
    double area = 0;
    for (const auto& t : *triangles)
        area += std::abs(Geom::signedArea({t.points[0], t.points[1], t.points[2]}));
    EXPECT_DOUBLE_EQ(area, 100);
}

TEST(GeosGeometryLists, unionComponentsAndPolygonize) {
    GeosContext context;
    std::vector<GeosGeometry> none;
    auto emptySet = GeosGeometry::unionAll(context, none);
    ASSERT_FALSE(emptySet.has_value());
    expectGeosError(emptySet.error(), "empty geometry set", "unionAll");

    std::vector<GeosGeometry> squares;
    squares.push_back(make(context, polygon({box(0, 0, 2, 2)})));
    squares.push_back(make(context, polygon({box(1, 1, 3, 3)})));
    squares.push_back(make(context, polygon({box(10, 10, 11, 11)})));
    auto unioned = GeosGeometry::unionAll(context, squares);
    ASSERT_TRUE(unioned.has_value());
    EXPECT_DOUBLE_EQ(*unioned->area(), 8);
    EXPECT_EQ(unioned->handle(), context.handle());
    EXPECT_DOUBLE_EQ(*squares[0].area(), 4);  // the inputs stay usable

    // One geometry: its unary union (a self-overlapping multipolygon is dissolved).
    std::vector<GeosGeometry> one;
    one.push_back(make(context, multiPolygon({{box(0, 0, 2, 2)}, {box(1, 0, 3, 2)}})));
    auto single = GeosGeometry::unionAll(context, one);
    ASSERT_TRUE(single.has_value());
    EXPECT_DOUBLE_EQ(*single->area(), 6);
    EXPECT_EQ(single->toGeometry()->kind(), Kind::Polygon);

    auto parts = GeosGeometry::components(context, *unioned);
    ASSERT_TRUE(parts.has_value());
    ASSERT_EQ(parts->size(), 2u);
    EXPECT_DOUBLE_EQ(*(*parts)[0].area() + *(*parts)[1].area(), 8);
    auto itself = GeosGeometry::components(context, squares[2]);
    ASSERT_EQ(itself->size(), 1u);
    EXPECT_EQ(*(*itself)[0].toGeometry(), *squares[2].toGeometry());
    auto allEmpty =
        fromBytes(context, Wkb().header(6).u32(2).header(3).u32(0).header(3).u32(0).bytes);
    auto noParts = GeosGeometry::components(context, allEmpty);
    ASSERT_TRUE(noParts.has_value());
    EXPECT_TRUE(noParts->empty());

    auto closedLines = make(context, Geometry(Kind::MultiLineString, {{{{0, 0}, {10, 0}, {10, 10}}},
                                                                     {{{10, 10}, {0, 10}, {0, 0}}},
                                                                     {{{5, 0}, {5, 10}}}}));
    auto noded = closedLines.node();
    auto faces = GeosGeometry::polygonize(context, *noded);
    ASSERT_TRUE(faces.has_value());
    ASSERT_EQ(faces->size(), 2u);
    EXPECT_DOUBLE_EQ(*(*faces)[0].area(), 50);
    auto open = make(context, Geometry::fromLine({{0, 0}, {10, 0}, {10, 10}}));
    auto noFaces = GeosGeometry::polygonize(context, open);
    ASSERT_TRUE(noFaces.has_value());
    EXPECT_TRUE(noFaces->empty());
}

TEST(GeosGeometryLists, contextWithoutHandleIsRefusedByEveryStaticOperation) {
    GeosContext good;
    GeosContext broken(nullptr);
    auto square = make(good, polygon({box(0, 0, 1, 1)}));
    std::vector<GeosGeometry> list;
    list.push_back(make(good, polygon({box(0, 0, 1, 1)})));
    std::vector<std::pair<const char*, Error>> errors;
    errors.emplace_back("fromWkb", GeosGeometry::fromWkb(broken, Geom::toWkb(Geometry::fromPoint({1, 1}))).error());
    errors.emplace_back("fromWkb", GeosGeometry::fromGeometry(broken, Geometry::fromPoint({1, 1})).error());
    errors.emplace_back("unionAll", GeosGeometry::unionAll(broken, list).error());
    errors.emplace_back("components", GeosGeometry::components(broken, square).error());
    errors.emplace_back("polygonize", GeosGeometry::polygonize(broken, square).error());
    for (const auto& [where, e] : errors) expectGeosError(e, "GEOS context not initialized", where);
}

TEST(GeosGeometryOps, movedFromValuesAnswerErrorsNotCrashes) {
    GeosContext context;
    auto a = make(context, polygon({box(0, 0, 1, 1)}));
    auto b = std::move(a);
    EXPECT_FALSE(a.toGeometry().has_value());
    EXPECT_FALSE(a.toWkb().has_value());
    EXPECT_FALSE(a.area().has_value());
    EXPECT_FALSE(a.intersects(b).has_value());
    EXPECT_FALSE(b.touches(a).has_value());
    EXPECT_FALSE(a.difference(b).has_value());
    EXPECT_FALSE(b.intersection(a).has_value());
    EXPECT_FALSE(a.boundary().has_value());
    EXPECT_FALSE(a.makeValidStructure().has_value());
    EXPECT_EQ(a.bounds(), (Geom::Bounds{}));
    std::vector<GeosGeometry> withMoved;
    withMoved.push_back(std::move(a));
    auto u = GeosGeometry::unionAll(context, withMoved);
    ASSERT_FALSE(u.has_value());
    expectGeosError(u.error(), "clone failed", "unionAll");
}

// A table whose one entry fails as GEOS does on an exception: each operation must answer its
// own message and never the others' result.
TEST(GeosGeometryFailures, eachGeosFailureBecomesItsOwnCodeFourError) {
    using Fake = void (*)(Geos::Api&);
    struct Case {
        const char* name;
        Fake breakIt;
        std::function<Error(const GeosContext&, const GeosGeometry&, const GeosGeometry&)> run;
        std::string message;
        std::string where;
    };
#define QV_FAIL_WITH(entry, value) [](Geos::Api& t) { setFailing<value>(t.entry); }
    const std::vector<Case> cases = {
        {"area", QV_FAIL_WITH(GEOSArea_r, 0), [](auto&, auto& g, auto&) { return g.area().error(); },
         "GEOSArea exception", "area"},
        {"length", QV_FAIL_WITH(GEOSLength_r, 0), [](auto&, auto& g, auto&) { return g.length().error(); },
         "GEOSLength exception", "length"},
        {"distance", QV_FAIL_WITH(GEOSDistance_r, 0), [](auto&, auto& g, auto& o) { return g.distance(o).error(); },
         "GEOSDistance exception", "distance"},
        {"hasZ", QV_FAIL_WITH(GEOSHasZ_r, 2), [](auto&, auto& g, auto&) { return g.hasZ().error(); },
         "GEOSHasZ exception", "hasZ"},
        {"hasM", QV_FAIL_WITH(GEOSHasM_r, 2), [](auto&, auto& g, auto&) { return g.hasM().error(); },
         "GEOSHasM exception", "hasM"},
        {"isEmpty", QV_FAIL_WITH(GEOSisEmpty_r, 2), [](auto&, auto& g, auto&) { return g.isEmpty().error(); },
         "GEOSisEmpty exception", "isEmpty"},
        {"isValid", QV_FAIL_WITH(GEOSisValid_r, 2), [](auto&, auto& g, auto&) { return g.isValid().error(); },
         "GEOSisValid exception", "isValid"},
        {"intersects", QV_FAIL_WITH(GEOSIntersects_r, 2),
         [](auto&, auto& g, auto& o) { return g.intersects(o).error(); }, "GEOSIntersects exception", "intersects"},
        {"touches", QV_FAIL_WITH(GEOSTouches_r, 2), [](auto&, auto& g, auto& o) { return g.touches(o).error(); },
         "GEOSTouches exception", "touches"},
        {"within", QV_FAIL_WITH(GEOSWithin_r, 2), [](auto&, auto& g, auto& o) { return g.within(o).error(); },
         "GEOSWithin exception", "within"},
        {"boundary", QV_FAIL_WITH(GEOSBoundary_r, nullptr), [](auto&, auto& g, auto&) { return g.boundary().error(); },
         "GEOSBoundary failed", "boundary"},
        {"buffer", QV_FAIL_WITH(GEOSBuffer_r, nullptr), [](auto&, auto& g, auto&) { return g.bufferDefault(1).error(); },
         "GEOSBuffer failed", "buffer"},
        {"buffer params", QV_FAIL_WITH(GEOSBufferParams_create_r, nullptr),
         [](auto&, auto& g, auto&) { return g.bufferStyled(1, 8, 2, false).error(); },
         "GEOSBufferParams_create failed", "bufferStyled"},
        {"buffer with params", QV_FAIL_WITH(GEOSBufferWithParams_r, nullptr),
         [](auto&, auto& g, auto&) { return g.bufferStyled(1, 8, 2, false).error(); },
         "GEOSBufferWithParams failed", "bufferStyled"},
        {"difference", QV_FAIL_WITH(GEOSDifference_r, nullptr),
         [](auto&, auto& g, auto& o) { return g.difference(o).error(); }, "GEOSDifference failed", "difference"},
        {"intersection", QV_FAIL_WITH(GEOSIntersection_r, nullptr),
         [](auto&, auto& g, auto& o) { return g.intersection(o).error(); }, "GEOSIntersection failed",
         "intersection"},
        {"node", QV_FAIL_WITH(GEOSNode_r, nullptr), [](auto&, auto& g, auto&) { return g.node().error(); },
         "GEOSNode failed", "node"},
        {"pointOnSurface", QV_FAIL_WITH(GEOSPointOnSurface_r, nullptr),
         [](auto&, auto& g, auto&) { return g.pointOnSurface().error(); }, "GEOSPointOnSurface failed",
         "pointOnSurface"},
        {"inscribed circle", QV_FAIL_WITH(GEOSMaximumInscribedCircle_r, nullptr),
         [](auto&, auto& g, auto&) { return g.maximumInscribedCircleCenter(0.1).error(); },
         "GEOSMaximumInscribedCircle failed", "maximumInscribedCircleCenter"},
        {"start point", QV_FAIL_WITH(GEOSGeomGetStartPoint_r, nullptr),
         [](auto&, auto& g, auto&) { return g.maximumInscribedCircleCenter(0.1).error(); },
         "GEOSGeomGetStartPoint failed", "maximumInscribedCircleCenter"},
        {"simplify", QV_FAIL_WITH(GEOSTopologyPreserveSimplify_r, nullptr),
         [](auto&, auto& g, auto&) { return g.simplifyPreservingTopology(1).error(); },
         "GEOSTopologyPreserveSimplify failed", "simplifyPreservingTopology"},
        {"snap", QV_FAIL_WITH(GEOSSnap_r, nullptr), [](auto&, auto& g, auto& o) { return g.snappedTo(o, 1).error(); },
         "GEOSSnap failed", "snappedTo"},
        {"make valid params", QV_FAIL_WITH(GEOSMakeValidParams_create_r, nullptr),
         [](auto&, auto& g, auto&) { return g.makeValidStructure().error(); }, "MakeValidParams create failed",
         "makeValidStructure"},
        {"make valid", QV_FAIL_WITH(GEOSMakeValidWithParams_r, nullptr),
         [](auto&, auto& g, auto&) { return g.makeValidStructure().error(); }, "MakeValid failed",
         "makeValidStructure"},
        {"triangulation", QV_FAIL_WITH(GEOSConstrainedDelaunayTriangulation_r, nullptr),
         [](auto&, auto& g, auto&) { return g.constrainedDelaunayTriangles().error(); },
         "GEOSConstrainedDelaunayTriangulation failed", "constrainedDelaunayTriangles"},
        {"wkb writer", QV_FAIL_WITH(GEOSWKBWriter_create_r, nullptr),
         [](auto&, auto& g, auto&) { return g.toWkb().error(); }, "WKBWriter create failed", "toWkb"},
        {"wkb write", QV_FAIL_WITH(GEOSWKBWriter_write_r, nullptr),
         [](auto&, auto& g, auto&) { return g.toWkb().error(); }, "WKBWriter write failed", "toWkb"},
        {"clone", QV_FAIL_WITH(GEOSGeom_clone_r, nullptr),
         [](auto& c, auto& g, auto&) { return GeosGeometry::components(c, g).error(); }, "clone failed",
         "components"},
        {"union", QV_FAIL_WITH(GEOSUnaryUnion_r, nullptr),
         [](auto& c, auto& g, auto&) { return GeosGeometry::unionAll(c, std::span(&g, 1)).error(); },
         "GEOSUnaryUnion failed", "unionAll"},
        {"polygonize", QV_FAIL_WITH(GEOSPolygonize_r, nullptr),
         [](auto& c, auto& g, auto&) { return GeosGeometry::polygonize(c, g).error(); }, "GEOSPolygonize failed",
         "polygonize"},
    };
#undef QV_FAIL_WITH
    for (const auto& c : cases) {
        Geos::Api table = realApi();
        c.breakIt(table);
        GeosContext context(&table);
        ASSERT_NE(context.handle(), nullptr);
        // Made on the real table in the same handle's context, then operated on through the
        // broken one: the operand's table is the one the operation uses.
        auto g = make(context, polygon({box(0, 0, 10, 10)}));
        auto other = make(context, polygon({box(5, 5, 15, 15)}));
        const Error e = c.run(context, g, other);
        SCOPED_TRACE(c.name);
        expectGeosError(e, c.message, c.where);
    }
}

TEST(GeosGeometryFailures, aReaderGeosCannotMakeFailsTheConversion) {
    Geos::Api table = realApi();
    setFailing<nullptr>(table.GEOSWKBReader_create_r);
    GeosContext context(&table);
    auto g = GeosGeometry::fromGeometry(context, Geometry::fromPoint({1, 1}));
    ASSERT_FALSE(g.has_value());
    expectGeosError(g.error(), "WKB reader create failed", "fromWkb");
}
