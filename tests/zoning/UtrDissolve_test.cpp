#include "zoning/UtrDissolve.hpp"

#include <gtest/gtest.h>

#include "core/GeometryTestHelpers.hpp"
#include "core/geos/GeosContext.hpp"

using namespace QV;
using Core::Geom::Geometry;
using Core::Geom::Kind;
using QV::Test::Geo::box;
using QV::Test::Geo::multiPolygon;
using QV::Test::Geo::polygon;

TEST(UtrDissolve, refusesBlocksItCannotDissolve) {
    Core::GeosContext context;
    // Zero-area triangles: their union keeps no area.
    const Geometry flat = polygon({{{0, 0}, {1, 0}, {2, 0}, {0, 0}}});
    struct Case {
        std::vector<Geometry> blocks;
        Core::ErrorCode code;
        const char* message;
    } cases[] = {
        {{}, Core::ErrorCode::Conflict, "no blocks to dissolve"},
        {{polygon({box(0, 0, 1, 1)}), Geometry(Kind::Polygon, {})}, Core::ErrorCode::Conflict,
         "block has empty geometry"},
        {{polygon({box(0, 0, 1, 1)}), Geometry::fromLine({{0, 0}, {1, 1}})}, Core::ErrorCode::Invalid,
         "block is not areal: LineString"},
        {{Geometry::fromPoint({0, 0})}, Core::ErrorCode::Invalid, "block is not areal: Point"},
        {{flat, polygon({{{5, 5}, {6, 6}, {7, 7}, {5, 5}}})}, Core::ErrorCode::Conflict,
         "the blocks dissolved to nothing (degenerate geometry)"},
    };
    for (const auto& c : cases) {
        auto r = UtrDissolve::dissolveBlocks(c.blocks, context);
        ASSERT_FALSE(r.has_value()) << c.message;
        EXPECT_EQ(r.error().code, c.code);
        EXPECT_EQ(r.error().message, c.message);
        EXPECT_EQ(r.error().where, "UtrDissolve::dissolveBlocks");
    }
}

TEST(UtrDissolve, answersContiguousPartsLargestFirst) {
    Core::GeosContext context;
    struct Case {
        const char* name;
        std::vector<Geometry> blocks;
        std::vector<double> areas;  // in the answered order
    } cases[] = {
        {"two blocks sharing an edge", {polygon({box(0, 0, 10, 10)}), polygon({box(10, 0, 20, 10)})}, {200}},
        {"small block first, large apart",
         {polygon({box(0, 0, 1, 1)}), polygon({box(10, 0, 30, 10)})},
         {200, 1}},
        {"a multipolygon block and a block joining one of its parts",
         {multiPolygon({{box(0, 0, 2, 2)}, {box(10, 10, 13, 13)}}), polygon({box(2, 0, 4, 2)})},
         {9, 8}},
        {"a degenerate block beside a real one", {polygon({{{0, 0}, {1, 0}, {2, 0}, {0, 0}}}), polygon({box(5, 5, 6, 6)})},
         {1}},
    };
    for (const auto& c : cases) {
        auto r = UtrDissolve::dissolveBlocks(c.blocks, context);
        ASSERT_TRUE(r.has_value()) << c.name << ": " << r.error().message;
        ASSERT_EQ(r->size(), c.areas.size()) << c.name;
        for (std::size_t i = 0; i < r->size(); ++i) {
            EXPECT_EQ((*r)[i].kind(), Kind::Polygon) << c.name;
            EXPECT_DOUBLE_EQ(Core::Geom::area((*r)[i]), c.areas[i]) << c.name << " part " << i;
        }
    }
}
