#include "core/MemoCodec.hpp"

#include <cstdint>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

using namespace QV::Core;
using namespace QV::Core::Geom;
using MemoCodec::ArcEntry;

namespace {
const Point kPolygonSlot{0, 0};
const Point kPolylineSlot{-1, 0};
const Ring kOpenSquare{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
const Ring kClosedSquare{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
}  // namespace

TEST(MemoCodec, encodeRingsLayouts) {
    const Ring hole{{0.2, 0.2}, {0.2, 0.4}, {0.4, 0.4}};
    const Ring almostClosed{{0, 0}, {1, 0}, {1, 1}, {0, 1e-12}};
    struct Case {
        const char* name;
        std::vector<Ring> rings;
        bool close;
        std::vector<Point> coords;
        std::vector<std::int32_t> ends;
    } cases[] = {
        {"no rings, polygon", {}, true, {kPolygonSlot}, {0}},
        {"no rings, polyline", {}, false, {kPolylineSlot}, {0}},
        {"open square is closed",
         {kOpenSquare},
         true,
         {kPolygonSlot, {0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}},
         {0, 5}},
        {"closed square is kept",
         {kClosedSquare},
         true,
         {kPolygonSlot, {0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}},
         {0, 5}},
        {"three points, closed, pass the count and stay as they are",
         {{{0, 0}, {1, 0}, {0, 0}}},
         true,
         {kPolygonSlot, {0, 0}, {1, 0}, {0, 0}},
         {0, 3}},
        {"hole starts after the outer ring's 5 coordinates",
         {kOpenSquare, hole},
         true,
         {kPolygonSlot, {0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}, {0.2, 0.2}, {0.2, 0.4}, {0.4, 0.4}, {0.2, 0.2}},
         {0, 5, 9}},
        {"a rounding difference counts as open",
         {almostClosed},
         true,
         {kPolygonSlot, {0, 0}, {1, 0}, {1, 1}, {0, 1e-12}, {0, 0}},
         {0, 5}},
        {"polyline of two points", {{{3, 4}, {5, 6}}}, false, {kPolylineSlot, {3, 4}, {5, 6}}, {0, 2}},
        {"polyline is never closed", {kOpenSquare}, false, {kPolylineSlot, {0, 0}, {1, 0}, {1, 1}, {0, 1}}, {0, 4}},
        {"polyline whose ends meet stays as it is",
         {kClosedSquare},
         false,
         {kPolylineSlot, {0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}},
         {0, 5}},
    };
    for (const auto& c : cases) {
        auto r = MemoCodec::encodeRings(c.rings, c.close, {});
        ASSERT_TRUE(r.has_value()) << c.name;
        EXPECT_EQ(r->coords, c.coords) << c.name;
        EXPECT_EQ(r->ends, c.ends) << c.name;
        EXPECT_TRUE(r->arcs.empty()) << c.name;
    }
}

TEST(MemoCodec, arcsBecomeOneBasedEdgeEntries) {
    const std::vector<Arc> arcs{{0, 1.5}, {5, -0.25}, {-1, 2.0}, {1000, 3.0}};
    for (bool close : {true, false}) {
        auto r = MemoCodec::encodeRings({}, close, arcs);  // the arcs are converted even with no rings
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->arcs, (std::vector<ArcEntry>{{1, 2, 1.5}, {6, 7, -0.25}, {0, 1, 2.0}, {1001, 1002, 3.0}}));
    }
}

TEST(MemoCodec, refusesRingsWithTooFewPoints) {
    struct Case {
        std::vector<Ring> rings;
        bool close;
    } cases[] = {
        {{{{0, 0}, {1, 1}}}, true},
        {{kOpenSquare, {{0, 0}, {1, 1}}}, true},  // a bad hole spoils the whole outline
        {{{{0, 0}}}, false},
        {{Ring{}}, false},
    };
    for (const auto& c : cases) {
        auto r = MemoCodec::encodeRings(c.rings, c.close, {{0, 1.0}});
        ASSERT_FALSE(r.has_value());
        EXPECT_EQ(r.error(), Error(ErrorCode::State, "ring with too few vertices", "MemoCodec::writeRings"));
    }
}

// An index beyond the host's 32-bit numbering would otherwise wrap onto an unrelated edge.
TEST(MemoCodec, refusesArcIndexBeyondThirtyTwoBits) {
    const std::int64_t last = std::numeric_limits<std::int32_t>::max() - 2;
    auto ok = MemoCodec::encodeRings({}, true, {{last, 1.0}});
    ASSERT_TRUE(ok.has_value());
    EXPECT_EQ(ok->arcs.back(), (ArcEntry{std::numeric_limits<std::int32_t>::max() - 1,
                                         std::numeric_limits<std::int32_t>::max(), 1.0}));
    for (std::int64_t bad : {last + 1, std::int64_t(1) << 32, std::numeric_limits<std::int64_t>::min()}) {
        auto r = MemoCodec::encodeRings({kOpenSquare}, true, {{0, 1.0}, {bad, 1.0}});
        ASSERT_FALSE(r.has_value()) << bad;
        EXPECT_EQ(r.error().code, ErrorCode::State);
        EXPECT_EQ(r.error().where, "MemoCodec::writeRings");
    }
}

TEST(MemoCodec, polylineIds) {
    using V = std::vector<std::uint32_t>;
    struct Case {
        const char* name;
        std::uint32_t n;
        V oldVertex, oldEdge;
        V vertex, edge;
    } cases[] = {
        {"four vertices, nothing assigned", 4, {}, {}, {4, 1, 2, 3, 4}, {0, 1, 2, 3, 3}},
        {"old first identifier is larger", 4, {9, 1}, {}, {9, 1, 2, 3, 4}, {0, 1, 2, 3, 3}},
        {"old first identifier is smaller", 4, {2, 1, 2}, {0, 1, 1}, {4, 1, 2, 3, 4}, {0, 1, 2, 3, 3}},
        // Compared as unsigned: a host value with the top bit set is the larger.
        {"old first identifier with the top bit set", 2, {0x80000000u}, {}, {0x80000000u, 1, 2}, {0, 1, 1}},
        {"one vertex", 1, {}, {}, {1, 1}, {0, 0}},
        {"no vertex", 0, {}, {}, {0}, {0}},
        {"no vertex, old first identifier kept", 0, {7, 1, 2}, {}, {7}, {0}},
        {"assigned arrays stay, whatever they hold", 3, {50, 7, 8, 9}, {0, 11, 12, 12}, {50, 7, 8, 9}, {0, 11, 12, 12}},
        {"only one array fits: both rebuilt", 3, {50, 7, 8, 9}, {0, 11}, {50, 1, 2, 3}, {0, 1, 2, 2}},
    };
    for (const auto& c : cases) {
        const auto ids = MemoCodec::polylineIds(c.n, c.oldVertex, c.oldEdge);
        EXPECT_EQ(ids.vertexIds, c.vertex) << c.name;
        EXPECT_EQ(ids.edgeIds, c.edge) << c.name;
    }
}
