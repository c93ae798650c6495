#include "zoning/ZoneCombiner.hpp"

#include <gtest/gtest.h>

#include "core/geos/GeosContext.hpp"
#include "zoning/ZoneGeometryHelpers.hpp"

using namespace QV;
using Core::Geom::Geometry;
using Core::Geom::Kind;
using QV::Test::Geo::box;
using QV::Test::Geo::polygon;
using QV::Test::Zone::feature;

TEST(ZoneCombiner, refusesFewerThanTwoZonesAndEmptyOnes) {
    Core::GeosContext context;
    struct Case {
        std::vector<Core::Model::Feature> zones;
        const char* message;
    } cases[] = {
        {{}, "combine needs at least two zones"},
        {{feature(polygon({box(0, 0, 1, 1)}))}, "combine needs at least two zones"},
        {{feature(polygon({box(0, 0, 1, 1)})), feature(Geometry())}, "combine input has empty geometry"},
        {{feature(Geometry()), feature(polygon({box(0, 0, 1, 1)}))}, "combine input has empty geometry"},
    };
    for (const auto& c : cases) {
        auto r = ZoneCombiner::combine(c.zones, context);
        ASSERT_FALSE(r.has_value());
        EXPECT_EQ(r.error().code, Core::ErrorCode::Conflict);
        EXPECT_EQ(r.error().message, c.message);
        EXPECT_EQ(r.error().where, "ZoneCombiner::combine");
    }
}

TEST(ZoneCombiner, unionTakesTheFirstZonesLayerAndAttributesButANewIdentity) {
    Core::GeosContext context;
    struct Case {
        const char* name;
        Geometry second;
        Kind kind;
        double area;
    } cases[] = {
        {"sharing an edge", polygon({box(10, 0, 20, 10)}), Kind::Polygon, 200},
        {"overlapping", polygon({box(5, 0, 15, 10)}), Kind::Polygon, 150},
        {"apart", polygon({box(30, 0, 40, 10)}), Kind::MultiPolygon, 200},
    };
    for (const auto& c : cases) {
        const auto first = feature(polygon({box(0, 0, 10, 10)}), "ZFPropusa", "ZF11");
        const auto second = feature(c.second, "ZFExistenta", "ZF08");
        auto r = ZoneCombiner::combine({first, second}, context);
        ASSERT_TRUE(r.has_value()) << c.name << ": " << r.error().message;
        EXPECT_EQ(r->geometry.kind(), c.kind) << c.name;
        EXPECT_DOUBLE_EQ(Core::Geom::area(r->geometry), c.area) << c.name;
        EXPECT_EQ(r->layer, "ZFPropusa");
        EXPECT_EQ(r->attributes, first.attributes);
        EXPECT_NE(r->uuid, first.uuid);
        EXPECT_NE(r->uuid, second.uuid);
        EXPECT_EQ(r->generation, 0u);
    }
}
