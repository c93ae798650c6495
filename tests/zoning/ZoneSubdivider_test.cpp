#include "zoning/ZoneSubdivider.hpp"

#include <algorithm>

#include <gtest/gtest.h>

#include "core/geos/GeosContext.hpp"
#include "zoning/ZoneGeometryHelpers.hpp"

using namespace QV;
using Core::Geom::Geometry;
using QV::Test::Geo::box;
using QV::Test::Geo::polygon;
using QV::Test::Zone::feature;

namespace {

const Geometry kSquare = polygon({box(0, 0, 100, 100)});

std::vector<double> areas(const std::vector<Core::Model::Feature>& pieces) {
    std::vector<double> out;
    for (const auto& p : pieces) out.push_back(Core::Geom::area(p.geometry));
    std::sort(out.begin(), out.end());
    return out;
}

void expectAreas(const std::vector<double>& actual, const std::vector<double>& expected, const char* name) {
    ASSERT_EQ(actual.size(), expected.size()) << name;
    for (std::size_t i = 0; i < actual.size(); ++i) EXPECT_NEAR(actual[i], expected[i], 1e-6) << name;
}

}  // namespace

TEST(ZoneSubdivider, emptyZonesAreRefusedBeforeAnyGeosWork) {
    Core::GeosContext context;
    const auto empty = feature(Geometry());
    const std::vector<Geometry> lines = {Geometry::fromLine({{0, 0}, {1, 1}})};
    auto split = ZoneSubdivider::subdivide(empty, lines, context);
    auto extend = ZoneSubdivider::extendToLine(empty, lines, context);
    auto subtract = ZoneSubdivider::subtractCorridors(empty, lines, context);
    const std::pair<Core::Error, std::pair<const char*, const char*>> cases[] = {
        {split.error(), {"subdivide: empty zone", "ZoneSubdivider::subdivide"}},
        {extend.error(), {"extendToLine: empty zone", "ZoneSubdivider::extendToLine"}},
        {subtract.error(), {"subtract: empty zone", "ZoneSubdivider::subtractCorridors"}},
    };
    for (const auto& [e, expected] : cases) {
        EXPECT_EQ(e.code, Core::ErrorCode::Conflict);
        EXPECT_EQ(e.message, expected.first);
        EXPECT_EQ(e.where, expected.second);
    }
}

TEST(ZoneSubdivider, splitAnswersTheFacesInsideTheZone) {
    Core::GeosContext context;
    struct Case {
        const char* name;
        std::vector<Geometry> lines;
        std::vector<double> areas;
    } cases[] = {
        {"no lines: the whole zone", {}, {10000}},
        {"one crossing line", {Geometry::fromLine({{50, -10}, {50, 110}})}, {5000, 5000}},
        {"two crossing lines",
         {Geometry::fromLine({{50, -10}, {50, 110}}), Geometry::fromLine({{-10, 25}, {110, 25}})},
         {1250, 1250, 3750, 3750}},
        {"a line outside the zone", {Geometry::fromLine({{200, 0}, {200, 100}})}, {10000}},
        // The triangle's part outside the zone closes a face that is dropped.
        {"a closed line half outside",
         {Geometry::fromLine({{80, 50}, {120, 30}, {120, 70}, {80, 50}})},
         {200, 10000 - 200}},
        {"a line ending inside cuts nothing", {Geometry::fromLine({{50, -10}, {50, 50}})}, {10000}},
    };
    for (const auto& c : cases) {
        const auto zone = feature(kSquare, "ZFPropusa", "L1");
        auto r = ZoneSubdivider::subdivide(zone, c.lines, context);
        ASSERT_TRUE(r.has_value()) << c.name << ": " << r.error().message;
        expectAreas(areas(*r), c.areas, c.name);
        for (const auto& piece : *r) {
            EXPECT_NE(piece.uuid, zone.uuid) << c.name;
            EXPECT_EQ(piece.layer, zone.layer);
            EXPECT_EQ(piece.attributes, zone.attributes);
            EXPECT_EQ(piece.generation, 0u);
        }
    }
}

TEST(ZoneSubdivider, extendGrowsTheZoneUpToTheLinesAndKeepsItsIdentity) {
    Core::GeosContext context;
    struct Case {
        const char* name;
        std::vector<Geometry> lines;
        bool changed;
        double delta;
    } cases[] = {
        {"no lines", {}, false, 0},
        {"a line apart", {Geometry::fromLine({{0, 150}, {100, 150}})}, false, 0},
        {"a line that only crosses", {Geometry::fromLine({{50, -10}, {50, 110}})}, false, 0},
        {"a polyline off the top edge and back", {Geometry::fromLine({{20, 100}, {20, 130}, {80, 130}, {80, 100}})},
         true, 1800},
        {"two lines closing a face together",
         {Geometry::fromLine({{20, 100}, {20, 130}}), Geometry::fromLine({{10, 130}, {90, 130}, {80, 100}})},
         true, 1800 + 150},
    };
    for (const auto& c : cases) {
        const auto zone = feature(kSquare);
        auto r = ZoneSubdivider::extendToLine(zone, c.lines, context);
        ASSERT_TRUE(r.has_value()) << c.name << ": " << r.error().message;
        EXPECT_EQ(r->changed, c.changed) << c.name;
        EXPECT_NEAR(r->areaDeltaM2, c.delta, 1e-6) << c.name;
        EXPECT_NEAR(Core::Geom::area(r->zone.geometry), 10000 + c.delta, 1e-6) << c.name;
        EXPECT_EQ(r->zone.uuid, zone.uuid);
        EXPECT_EQ(r->zone.layer, zone.layer);
        EXPECT_EQ(r->zone.attributes, zone.attributes);
        EXPECT_EQ(r->zone.generation, zone.generation);
        EXPECT_EQ(r->zone.contentHash, zone.contentHash);
        if (!c.changed) {
            EXPECT_EQ(r->zone.geometry, zone.geometry) << c.name;
        }
    }
}

TEST(ZoneSubdivider, subtractAnswersWhatIsLeftOutsideTheCorridors) {
    Core::GeosContext context;
    struct Case {
        const char* name;
        std::vector<Geometry> corridors;
        std::vector<double> areas;
    } cases[] = {
        {"no corridor", {}, {10000}},
        {"a corridor covering the zone", {polygon({box(-1, -1, 101, 101)})}, {}},
        {"a corridor across the middle", {polygon({box(45, -10, 55, 110)})}, {4500, 4500}},
        {"two corridors one after the other",
         {polygon({box(45, -10, 55, 110)}), polygon({box(-10, 45, 110, 55)})},
         {2025, 2025, 2025, 2025}},
        {"a corridor apart", {polygon({box(200, 0, 210, 10)})}, {10000}},
    };
    for (const auto& c : cases) {
        const auto zone = feature(kSquare);
        auto r = ZoneSubdivider::subtractCorridors(zone, c.corridors, context);
        ASSERT_TRUE(r.has_value()) << c.name << ": " << r.error().message;
        expectAreas(areas(*r), c.areas, c.name);
        for (const auto& piece : *r) EXPECT_NE(piece.uuid, zone.uuid) << c.name;
    }
}
