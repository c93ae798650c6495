#include "acbridge/common/MemoConversion.hpp"

#include <gtest/gtest.h>

#include "api/Geometry.hpp"

using namespace QV;
using Core::ErrorCode;
using Core::Geom::Arc;
using Core::Geom::Geometry;
using Core::Geom::Kind;
using Core::Geom::Ring;
namespace Memo = AcBridge::MemoCodec;

namespace {

Ring square(double x0, double y0, double size, bool closed, bool clockwise = false) {
    Ring r{{x0, y0}, {x0 + size, y0}, {x0 + size, y0 + size}, {x0, y0 + size}};
    if (clockwise) r = {{x0, y0}, {x0, y0 + size}, {x0 + size, y0 + size}, {x0 + size, y0}};
    if (closed) r.push_back(r.front());
    return r;
}

std::vector<Host::PolyArc> arcEntries(std::initializer_list<Host::PolyArc> a) { return a; }

}  // namespace

// Written layout and what a read gives back, for polygons with holes and arcs.
TEST(MemoConversion, polygonsWithHolesAndArcsRoundTrip) {
    struct Case {
        const char* name;
        Geometry geometry;
        std::size_t coordEntries;
        std::vector<std::int32_t> ends;
        std::vector<Host::PolyArc> arcs;
        std::vector<std::size_t> ringSizes;  // read back
        std::vector<Arc> arcsBack;
    } cases[] = {
        {"open square", Geometry::fromRings({square(0, 0, 10, false)}), 6, {0, 5}, {}, {5}, {}},
        {"closed square", Geometry::fromRings({square(0, 0, 10, true)}), 6, {0, 5}, {}, {5}, {}},
        {"square with square hole", Geometry::fromRings({square(0, 0, 10, false), square(2, 2, 5, false, true)}), 11,
         {0, 5, 10}, {}, {5, 5}, {}},
        {"arc on the outline",
         Geometry(Kind::Polygon, {{square(0, 0, 10, true)}}, {{1, 0.5}}), 6, {0, 5}, arcEntries({{2, 3, 0.5}}), {5},
         {{1, 0.5}}},
        // Rings given closed: the geometry's numbering is the memo's; the hole's second vertex is 6.
        {"arc on a hole",
         Geometry(Kind::Polygon, {{square(0, 0, 10, true), square(2, 2, 5, true, true)}}, {{6, -0.25}}), 11,
         {0, 5, 10}, arcEntries({{7, 8, -0.25}}), {5, 5}, {{6, -0.25}}},
        // The outline given open gains its closing vertex, so the hole's second vertex (5 as
        // given) is written as 6.
        {"arc on a hole after an open outline",
         Geometry(Kind::Polygon, {{square(0, 0, 10, false), square(2, 2, 5, true, true)}}, {{5, 1.0}}), 11,
         {0, 5, 10}, arcEntries({{7, 8, 1.0}}), {5, 5}, {{6, 1.0}}},
        // Only the first part is written, with only its own arcs: the second part's arc would
        // point past the written coordinates.
        {"multipolygon writes its first part",
         Geometry(Kind::MultiPolygon, {{square(0, 0, 10, true)}, {square(20, 0, 10, true)}}, {{0, 0.3}, {7, 0.7}}), 6,
         {0, 5}, arcEntries({{1, 2, 0.3}}), {5}, {{0, 0.3}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Host::Outline memo;
        ASSERT_TRUE(Memo::fromGeometry(c.geometry, memo).has_value());
        EXPECT_EQ(memo.coords.size(), c.coordEntries);
        EXPECT_EQ(memo.coords.front(), (Host::Coord{0, 0}));
        EXPECT_EQ(memo.ends, c.ends);
        EXPECT_EQ(memo.arcs, c.arcs);
        for (const auto& a : memo.arcs) EXPECT_LT(std::size_t(a.end), memo.coords.size());
        // The host takes what was written.
        EXPECT_EQ(Host::checkClosedOutline(memo, Host::PolygonRules{}), Host::kOk);

        auto back = Memo::toGeometry(memo);
        ASSERT_TRUE(back.has_value()) << back.error().message;
        EXPECT_EQ(back->kind(), Kind::Polygon);
        ASSERT_EQ(back->parts().size(), 1u);
        std::vector<std::size_t> sizes;
        for (const auto& ring : back->parts().front()) sizes.push_back(ring.size());
        EXPECT_EQ(sizes, c.ringSizes);
        EXPECT_EQ(back->arcs(), c.arcsBack);
        // A second write of what was read gives the same memo.
        Host::Outline again;
        ASSERT_TRUE(Memo::fromGeometry(*back, again).has_value());
        EXPECT_EQ(again.coords, memo.coords);
        EXPECT_EQ(again.ends, memo.ends);
        EXPECT_EQ(again.arcs, memo.arcs);
    }
}

TEST(MemoConversion, eachPartCarriesItsOwnArcs) {
    const Geometry g(Kind::MultiPolygon, {{square(0, 0, 10, true)}, {square(20, 0, 10, true), square(22, 2, 3, true, true)}},
                     {{0, 0.3}, {7, 0.7}, {11, 0.9}, {99, 1.0}});
    const Geometry second = Memo::partWithArcs(g, 1);
    EXPECT_EQ(second.kind(), Kind::Polygon);
    ASSERT_EQ(second.parts().size(), 1u);
    EXPECT_EQ(second.parts().front().size(), 2u);
    EXPECT_EQ(second.arcs(), (std::vector<Arc>{{2, 0.7}, {6, 0.9}}));
    Host::Outline memo;
    ASSERT_TRUE(Memo::fromGeometry(second, memo).has_value());
    EXPECT_EQ(memo.arcs, arcEntries({{3, 4, 0.7}, {7, 8, 0.9}}));

    EXPECT_TRUE(Memo::partWithArcs(g, 2).isEmpty());
    const Geometry lines(Kind::MultiLineString, {{{{0, 0}, {1, 0}}}, {{{5, 5}, {6, 6}, {7, 5}}}}, {{3, 0.2}});
    const Geometry line = Memo::partWithArcs(lines, 1);
    EXPECT_EQ(line.kind(), Kind::LineString);
    EXPECT_EQ(line.arcs(), (std::vector<Arc>{{1, 0.2}}));
}

TEST(MemoConversion, polylinesAreWrittenOpenAndReadFromTheirFirstContour) {
    const Geometry line(Kind::LineString, {{{{0, 0}, {5, 0}, {5, 5}}}}, {{1, 0.4}});
    Host::Outline memo;
    memo.vertexIds = {9, 1, 2};  // not the converter's to touch
    ASSERT_TRUE(Memo::fromLineString(line, memo).has_value());
    EXPECT_EQ(memo.coords.size(), 4u);
    EXPECT_EQ(memo.coords.front(), (Host::Coord{-1, 0}));
    EXPECT_EQ(memo.ends, (std::vector<std::int32_t>{0, 3}));
    EXPECT_EQ(memo.arcs, arcEntries({{2, 3, 0.4}}));
    EXPECT_EQ(memo.vertexIds, (std::vector<std::uint32_t>{9, 1, 2}));
    auto back = Memo::toLineString(memo);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, line);

    // A second contour and its arcs are not part of the line.
    Host::Outline two = Host::Outline::fromRings({{{0, 0}, {1, 0}, {1, 1}}, {{5, 5}, {6, 6}}}, false);
    two.arcs = {{1, 2, 0.1}, {4, 5, 0.2}};
    auto first = Memo::toLineString(two);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->parts().front().front().size(), 3u);
    EXPECT_EQ(first->arcs(), (std::vector<Arc>{{0, 0.1}}));
}

TEST(MemoConversion, refusalsLeaveTheMemoAlone) {
    struct Case {
        const char* name;
        Geometry geometry;
        bool polyline;
        const char* message;
        const char* where;
    } cases[] = {
        {"polygon ring of two points", Geometry::fromRings({{{0, 0}, {1, 0}}}), false, "ring with too few vertices",
         "MemoCodec::writeRings"},
        {"hole of two points", Geometry::fromRings({square(0, 0, 10, false), {{1, 1}, {2, 2}}}), false,
         "ring with too few vertices", "MemoCodec::writeRings"},
        {"polyline of one point", Geometry::fromLine({{0, 0}}), true, "ring with too few vertices", "MemoCodec::writeRings"},
        {"line as a zone", Geometry::fromLine({{0, 0}, {1, 1}}), false,
         "only polygon geometry converts to a zone/fill memo", "MemoCodec::fromGeometry"},
        {"empty polygon", Geometry(Kind::Polygon, {}), false, "only polygon geometry converts to a zone/fill memo",
         "MemoCodec::fromGeometry"},
        {"polygon as a polyline", Geometry::fromRings({square(0, 0, 1, false)}), true,
         "only LineString geometry converts to a polyline memo", "MemoCodec::fromLineString"},
        {"multiline as a polyline", Geometry(Kind::MultiLineString, {{{{0, 0}, {1, 1}}}}), true,
         "only LineString geometry converts to a polyline memo", "MemoCodec::fromLineString"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Host::Outline memo = Host::Outline::fromRings({{{0, 0}, {3, 0}, {3, 3}}});
        const Host::Outline before = memo;
        auto r = c.polyline ? Memo::fromLineString(c.geometry, memo) : Memo::fromGeometry(c.geometry, memo);
        ASSERT_FALSE(r.has_value());
        EXPECT_EQ(r.error().code, ErrorCode::State);
        EXPECT_EQ(r.error().message, c.message);
        EXPECT_EQ(r.error().where, c.where);
        EXPECT_EQ(memo, before);
    }
}

TEST(MemoConversion, malformedMemosAreRefused) {
    const auto withEnds = [](std::size_t coords, std::vector<std::int32_t> ends) {
        Host::Outline o;
        o.coords.resize(coords);
        o.ends = std::move(ends);
        return o;
    };
    struct Case {
        const char* name;
        Host::Outline memo;
        bool polyline;
        const char* message;
    } cases[] = {
        {"no coordinates", withEnds(0, {0}), false, "memo has no polygon handles"},
        {"no ends", withEnds(6, {}), false, "memo has no polygon handles"},
        {"zone of three entries", withEnds(3, {0, 2}), false, "memo polygon is degenerate"},
        {"zone without a contour", withEnds(6, {0}), false, "memo polygon is degenerate"},
        {"end one past the coordinates", withEnds(6, {0, 6}), false, "memo pends out of range"},
        {"contour ends before it starts", withEnds(6, {0, 5, 3}), false, "memo pends out of range"},
        {"negative end in front", withEnds(6, {-4, 5}), false, "memo pends out of range"},
        {"polyline without ends", withEnds(3, {}), true, "memo has no polygon handles"},
        {"polyline of one vertex", withEnds(2, {0, 1}), true, "memo polyline is degenerate"},
        {"polyline end past the coordinates", withEnds(4, {0, 4}), true, "memo pends out of range"},
        {"polyline negative end in front", withEnds(4, {-3, 3}), true, "memo pends out of range"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = c.polyline ? Memo::toLineString(c.memo) : Memo::toGeometry(c.memo);
        ASSERT_FALSE(r.has_value());
        EXPECT_EQ(r.error().code, ErrorCode::State);
        EXPECT_EQ(r.error().message, c.message);
        EXPECT_EQ(r.error().where, c.polyline ? "MemoCodec::toLineString" : "MemoCodec::toGeometry");
    }
}

TEST(MemoConversion, arcsOnNoContourAreNotRead) {
    Host::Outline memo = Host::Outline::fromRings({{{0, 0}, {10, 0}, {10, 10}, {0, 10}}});
    memo.arcs = {{0, 1, 0.1}, {2, 3, 0.2}, {6, 7, 0.3}};
    auto g = Memo::toGeometry(memo);
    ASSERT_TRUE(g.has_value());
    EXPECT_EQ(g->arcs(), (std::vector<Arc>{{1, 0.2}}));
}

TEST(MemoConversion, polylineIdsFollowTheVertexCount) {
    Host::Outline old = Host::Outline::fromRings({{{0, 0}, {1, 0}, {2, 0}}}, false);
    old.vertexIds = {7, 3, 5, 7};
    old.edgeIds = {0, 4, 6, 6};

    Host::Outline same = old;
    same.vertexIds.clear();
    same.edgeIds.clear();
    ASSERT_TRUE(Memo::writePolylineIds(old, same).has_value());
    EXPECT_EQ(same.vertexIds, old.vertexIds);
    EXPECT_EQ(same.edgeIds, old.edgeIds);

    Host::Outline longer = Host::Outline::fromRings({{{0, 0}, {1, 0}, {2, 0}, {3, 0}}}, false);
    longer.vertexIds = {1};  // replaced
    ASSERT_TRUE(Memo::writePolylineIds(old, longer).has_value());
    EXPECT_EQ(longer.vertexIds, (std::vector<std::uint32_t>{7, 1, 2, 3, 4}));
    EXPECT_EQ(longer.edgeIds, (std::vector<std::uint32_t>{0, 1, 2, 3, 3}));

    // Writing into the memo that is also the old one.
    ASSERT_TRUE(Memo::writePolylineIds(longer, longer).has_value());
    EXPECT_EQ(longer.vertexIds, (std::vector<std::uint32_t>{7, 1, 2, 3, 4}));

    Host::Outline empty;
    auto r = Memo::writePolylineIds(old, empty);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().message, "polyline memo has no coordinates yet");
    EXPECT_EQ(r.error().where, "MemoCodec::writePolylineIds");
}
