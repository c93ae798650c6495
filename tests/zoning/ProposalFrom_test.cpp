#include "zoning/ProposalFrom.hpp"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "core/geos/GeosContext.hpp"
#include "core/geos/GeosGeometry.hpp"
#include "zoning/ZoneGeometryHelpers.hpp"

using namespace QV;
using Core::GeosGeometry;
using Core::Geom::Geometry;
using Core::Geom::Kind;
using QV::Test::Geo::box;
using QV::Test::Geo::polygon;

namespace {

GeosGeometry geos(const Core::GeosContext& context, const std::vector<std::uint8_t>& wkb) {
    auto g = GeosGeometry::fromWkb(context, wkb);
    EXPECT_TRUE(g.has_value());
    return std::move(*g);
}

}  // namespace

TEST(ProposalFrom, makesANewCleanFeature) {
    Core::GeosContext context;
    const auto attrs = QV::Test::Zone::attributes("ZF08");
    struct Case {
        const char* name;
        Geometry input;
        Kind kind;
        double area;
        std::size_t points;
    } cases[] = {
        {"valid square with a vertex repeated within 1e-9 m",
         polygon({{{0, 0}, {10, 0}, {10, 1e-10}, {10, 10}, {0, 10}, {0, 0}}}), Kind::Polygon, 100, 5},
        {"bow tie repaired into two triangles", Geometry::fromRings({{{0, 0}, {2, 2}, {2, 0}, {0, 2}, {0, 0}}}),
         Kind::MultiPolygon, 2, 8},
    };
    for (const auto& c : cases) {
        auto r = Urban::proposalFrom(context, geos(context, Core::Geom::toWkb(c.input)), "ZFPropusa", attrs);
        ASSERT_TRUE(r.has_value()) << c.name << ": " << r.error().message;
        EXPECT_EQ(r->geometry.kind(), c.kind) << c.name;
        EXPECT_DOUBLE_EQ(Core::Geom::area(r->geometry), c.area) << c.name;
        EXPECT_EQ(QV::Test::Geo::pointCount(r->geometry), c.points) << c.name;
        EXPECT_EQ(r->layer, "ZFPropusa");
        EXPECT_EQ(r->attributes, attrs);
        EXPECT_EQ(r->generation, 0u);
        EXPECT_EQ(r->contentHash, (std::array<std::uint8_t, 32>{}));
        EXPECT_NE(r->uuid, Core::Uuid());
    }
    auto a = Urban::proposalFrom(context, geos(context, Core::Geom::toWkb(polygon({box(0, 0, 1, 1)}))), "L", attrs);
    auto b = Urban::proposalFrom(context, geos(context, Core::Geom::toWkb(polygon({box(0, 0, 1, 1)}))), "L", attrs);
    EXPECT_NE(a->uuid, b->uuid);
}

TEST(ProposalFrom, emptyResultsAndUndecodableOnesFail) {
    Core::GeosContext context;
    // Little-endian WKB: an empty polygon, an empty multipolygon, a collection of one point.
    const std::vector<std::uint8_t> emptyPolygon = {1, 3, 0, 0, 0, 0, 0, 0, 0};
    const std::vector<std::uint8_t> emptyMulti = {1, 6, 0, 0, 0, 0, 0, 0, 0};
    std::vector<std::uint8_t> collection = {1, 7, 0, 0, 0, 1, 0, 0, 0};
    const auto point = Core::Geom::toWkb(Geometry::fromPoint({1, 1}));
    collection.insert(collection.end(), point.begin(), point.end());
    struct Case {
        const char* name;
        std::vector<std::uint8_t> wkb;
        Core::ErrorCode code;
        const char* message;
        const char* where;
    } cases[] = {
        {"empty polygon", emptyPolygon, Core::ErrorCode::Conflict, "empty edit result", "Urban::proposalFrom"},
        {"empty multipolygon", emptyMulti, Core::ErrorCode::Conflict, "empty edit result", "Urban::proposalFrom"},
        {"collection", collection, Core::ErrorCode::Geos, "unsupported geometry type for decode",
         "GeosGeometry::toGeometry"},
    };
    for (const auto& c : cases) {
        auto r = Urban::proposalFrom(context, geos(context, c.wkb), "ZFPropusa", {});
        ASSERT_FALSE(r.has_value()) << c.name;
        EXPECT_EQ(r.error().code, c.code) << c.name;
        EXPECT_EQ(r.error().message, c.message) << c.name;
        EXPECT_EQ(r.error().where, c.where) << c.name;
    }
}
