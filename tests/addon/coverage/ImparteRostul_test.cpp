// Splitting a thin gap among its bordering zones.

#include <geos_c.h>

#include <vector>

#include <gtest/gtest.h>

#include "addon/coverage/AnalizaAcoperirii.hpp"
#include "addon/coverage/ImparteRostul.hpp"
#include "core/GeometryTestHelpers.hpp"
#include "core/geos/GeosContext.hpp"
#include "core/geos/GeosGeometry.hpp"
#include "core/geos/detail/GeosApi.hpp"

using namespace QV;
using Core::Geom::Geometry;
using QV::Test::Geo::box;
using QV::Test::Geo::polygon;

TEST(ImparteRostul, samplingSpacingFollowsTheWidth) {
    const std::pair<double, double> cazuri[] = {
        {0.0, 0.1}, {0.01, 0.1}, {0.0101, 0.0200997512}, {0.05, 0.0447213595}, {0.078, 0.002}, {0.079, 0.002}};
    for (const auto& [latime, pas] : cazuri) EXPECT_NEAR(Repair::PasulEsantionarii(latime), pas, 1e-9) << latime;
}

TEST(ImparteRostul, aGapBetweenTwoZonesIsSplitHalfway) {
    Core::GeosContext geos;
    // A 5 cm gap between two zones, closed at both ends by the limit.
    const std::vector<Geometry> zone{polygon({box(0, 0, 10, 5)}), polygon({box(10.05, 0, 20, 5)})};
    auto analiza = Repair::AnalizaAcoperirii(geos, zone, {polygon({box(0, 0, 20, 5)})}, {});
    ASSERT_TRUE(analiza.has_value());
    ASSERT_EQ(analiza->bucati.size(), 1u);
    const auto& rost = analiza->bucati[0];
    ASSERT_EQ(rost.fel, static_cast<int>(Repair::FelBucata::Rost));

    auto r = Repair::ImparteRostul(geos, zone, {0, 1}, rost.forma, 0.05);
    ASSERT_TRUE(r.has_value()) << r.error().message;
    ASSERT_EQ(r->size(), 2u);
    for (std::size_t v = 0; v < 2; ++v) {
        SCOPED_TRACE(v);
        double arie = 0;
        ASSERT_FALSE((*r)[v].empty());
        for (const auto& p : (*r)[v]) {
            arie += *p.area();
            const auto b = p.bounds();
            EXPECT_NEAR(v == 0 ? b.maxX : b.minX, 10.025, 1e-9);
        }
        EXPECT_NEAR(arie, 0.125, 1e-9);
    }
}

TEST(ImparteRostul, aPointOnTwoOutlinesGoesToTheLaterZone) {
    Core::GeosContext geos;
    const auto* api = geos.api();
    auto a = Core::GeosGeometry::fromGeometry(geos, polygon({box(0, 0, 1, 1)}));
    auto b = Core::GeosGeometry::fromGeometry(geos, polygon({box(1, 0, 2, 1)}));
    ASSERT_TRUE(a && b);
    const GEOSPreparedGeometry* pa = api->GEOSPrepare_r(geos.handle(), a->raw());
    const GEOSPreparedGeometry* pb = api->GEOSPrepare_r(geos.handle(), b->raw());
    const std::vector<const GEOSPreparedGeometry*> p{pa, pb};
    const std::vector<Core::Geom::Bounds> c{a->bounds(), b->bounds()};
    EXPECT_EQ(*Repair::ZonaCeaMaiApropiata(*api, geos.handle(), p, c, 1.0, 0.5), 1);
    EXPECT_EQ(*Repair::ZonaCeaMaiApropiata(*api, geos.handle(), p, c, 0.0, 0.5), 0);
    EXPECT_EQ(*Repair::ZonaCeaMaiApropiata(*api, geos.handle(), p, c, -0.001, 0.5), -1);
    EXPECT_EQ(*Repair::ZonaCeaMaiApropiata(*api, geos.handle(), {}, {}, 0.0, 0.0), -1);
    api->GEOSPreparedGeom_destroy_r(geos.handle(), pa);
    api->GEOSPreparedGeom_destroy_r(geos.handle(), pb);
}

// Long gaps are split in tiles of their sample points. A straight 10 m gap of 7.9 cm (10,000
// points) still splits on its midline; a gap running on 3 m beyond the zones, between two sides of
// the plan limit, has no sample points there: the tiles leave it uncovered, and the one diagram of
// all points takes over, so the zones still share the whole gap.
TEST(ImparteRostul, longGapsSplitByTilesOrByTheWholeDiagram) {
    Core::GeosContext geos;
    const double w = 0.079;
    struct Caz {
        const char* nume;
        double lungimeZone, lungimeRost;
    };
    const Caz cazuri[] = {{"between the zones all along", 10, 10}, {"on past the zones", 5, 8}};
    for (const auto& c : cazuri) {
        SCOPED_TRACE(c.nume);
        const std::vector<Geometry> zone{polygon({box(0, -5, c.lungimeZone, 0)}),
                                         polygon({box(0, w, c.lungimeZone, 5)})};
        const Geometry rost = polygon({box(0, 0, c.lungimeRost, w)});
        auto r = Repair::ImparteRostul(geos, zone, {0, 1}, rost, w);
        ASSERT_TRUE(r.has_value()) << r.error().message;
        ASSERT_EQ(r->size(), 2u);
        for (std::size_t v = 0; v < 2; ++v) {
            SCOPED_TRACE(v);
            double arie = 0;
            for (const auto& p : (*r)[v]) {
                arie += *p.area();
                const auto b = p.bounds();
                EXPECT_NEAR(v == 0 ? b.maxY : b.minY, w / 2, 1e-9);
            }
            EXPECT_NEAR(arie, c.lungimeRost * w / 2, 1e-9);
        }
    }
}
