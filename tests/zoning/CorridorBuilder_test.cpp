#include "zoning/CorridorBuilder.hpp"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "core/geos/GeosContext.hpp"
#include "zoning/ZoneGeometryHelpers.hpp"

using namespace QV;
using Core::Geom::Bounds;
using Core::Geom::Geometry;
using QV::Test::Geo::box;
using QV::Test::Geo::polygon;
using QV::Test::Zone::feature;

namespace {

const Geometry kAxis = Geometry::fromLine({{0, 0}, {100, 0}});
const Geometry kSquare = polygon({box(0, 0, 100, 100)});

}  // namespace

TEST(CorridorBuilder, refusesEmptyInputAndWidthsThatAreNotPositive) {
    Core::GeosContext context;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        bool band;
        Geometry geometry;
        double width;
        const char* message;
        const char* where;
    } cases[] = {
        {false, Geometry(), 10, "corridor: empty axis", "CorridorBuilder::build"},
        {false, kAxis, 0, "corridor: width must be > 0", "CorridorBuilder::build"},
        {false, kAxis, -3, "corridor: width must be > 0", "CorridorBuilder::build"},
        {false, kAxis, nan, "corridor: width must be > 0", "CorridorBuilder::build"},
        {true, Geometry(), 10, "band: empty area", "CorridorBuilder::buildBand"},
        {true, kSquare, 0, "band: width must be > 0", "CorridorBuilder::buildBand"},
        {true, kSquare, -1, "band: width must be > 0", "CorridorBuilder::buildBand"},
        {true, kSquare, nan, "band: width must be > 0", "CorridorBuilder::buildBand"},
    };
    for (const auto& c : cases) {
        const CorridorBuilder::Params params{c.width, "", false};
        auto r = c.band ? CorridorBuilder::buildBand(feature(c.geometry), params, context)
                        : CorridorBuilder::build(feature(c.geometry), params, context);
        ASSERT_FALSE(r.has_value()) << c.message;
        EXPECT_EQ(r.error().code, Core::ErrorCode::Conflict);
        EXPECT_EQ(r.error().message, c.message);
        EXPECT_EQ(r.error().where, c.where);
    }
}

TEST(CorridorBuilder, corridorIsFlatEndedAndSingleSidedLiesLeftOfTheAxis) {
    Core::GeosContext context;
    struct Case {
        const char* name;
        bool singleSided;
        Bounds bounds;
    } cases[] = {
        {"both sides", false, {0, -5, 100, 5}},
        {"left only", true, {0, 0, 100, 10}},
    };
    for (const auto& c : cases) {
        const auto axis = feature(kAxis, "Axe", "");
        auto r = CorridorBuilder::build(axis, {10, "", c.singleSided}, context);
        ASSERT_TRUE(r.has_value()) << c.name << ": " << r.error().message;
        ASSERT_EQ(r->size(), 1u);
        const auto& f = r->front();
        EXPECT_NEAR(Core::Geom::area(f.geometry), 1000, 1e-9) << c.name;
        EXPECT_EQ(f.geometry.bounds(), c.bounds) << c.name;
        EXPECT_EQ(f.layer, "Axe");
        EXPECT_EQ(f.attributes, axis.attributes);
        EXPECT_NE(f.uuid, axis.uuid);
        EXPECT_EQ(f.generation, 0u);
        EXPECT_EQ(f.contentHash, (std::array<std::uint8_t, 32>{}));
    }
    auto targeted = CorridorBuilder::build(feature(kAxis), {10, "ZonaReglementareSuplimentara", false}, context);
    ASSERT_TRUE(targeted.has_value());
    EXPECT_EQ(targeted->front().layer, "ZonaReglementareSuplimentara");
}

// GEOS buffers an axis whose two points coincide to an empty polygon; that must not become a
// feature holding a ring without points.
TEST(CorridorBuilder, degenerateAxisAnswersTheEmptyResultError) {
    Core::GeosContext context;
    auto r = CorridorBuilder::build(feature(Geometry::fromLine({{5, 5}, {5, 5}})), {10, "", false}, context);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().code, Core::ErrorCode::Conflict);
    EXPECT_EQ(r.error().message, "empty edit result");
    EXPECT_EQ(r.error().where, "Urban::proposalFrom");
}

TEST(CorridorBuilder, bandIsAStripOfHalfTheWidthOutsideTheArea) {
    Core::GeosContext context;
    const auto area = feature(kSquare, "ZFExistenta");
    auto r = CorridorBuilder::buildBand(area, {10, "", true}, context);  // singleSided is not read
    ASSERT_TRUE(r.has_value()) << r.error().message;
    ASSERT_EQ(r->size(), 1u);
    const auto& band = r->front().geometry;
    EXPECT_EQ(band.kind(), Core::Geom::Kind::Polygon);
    ASSERT_EQ(band.parts().front().size(), 2u);
    EXPECT_EQ(band.bounds(), (Bounds{-5, -5, 105, 105}));
    // The hole is the square's own outline: the band starts at the area's edge.
    EXPECT_DOUBLE_EQ(std::abs(Core::Geom::signedArea(band.parts().front()[1])), 10000);
    EXPECT_NEAR(Core::Geom::area(band), 2078.036, 1e-3);  // 8 segments per quarter circle
    EXPECT_EQ(r->front().layer, "ZFExistenta");
    EXPECT_EQ(r->front().attributes, area.attributes);
}
