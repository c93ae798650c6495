// Closing the thin gaps of a layer: gaps shared out among their zones, and gaps left open when
// closing them would move an outline too far.

#include <vector>

#include <gtest/gtest.h>

#include "addon/coverage/InchideRosturile.hpp"
#include "core/GeometryTestHelpers.hpp"
#include "core/geos/GeosContext.hpp"

using namespace QV;
using Core::Geom::Geometry;
using QV::Test::Geo::box;
using QV::Test::Geo::polygon;

TEST(InchideRosturile, aGapAlongTheLimitIsSharedHalfway) {
    Core::GeosContext geos;
    const std::vector<Geometry> zone{polygon({box(0, 0, 10, 5)}), polygon({box(10.05, 0, 20, 5)})};
    auto r = Repair::InchideRosturileDinMagazie(geos, zone, {polygon({box(0, 0, 20, 5)})}, {}, {});
    ASSERT_TRUE(r.has_value()) << r.error().message;
    ASSERT_FALSE(r->refuzFinal.has_value()) << r->refuzFinal->text;
    EXPECT_EQ(r->rosturi, 1u);
    EXPECT_NEAR(r->ariaRosturilor, 0.25, 1e-9);
    EXPECT_NEAR(r->celMaiLat, 0.05, 1e-3);
    EXPECT_EQ(r->atinse, (std::vector<std::uint64_t>{0, 1}));
    EXPECT_EQ(r->rosturiDeschise, 0u);
    ASSERT_EQ(r->zoneNoi.size(), 2u);
    EXPECT_NEAR(Core::Geom::area(r->zoneNoi[0]), 50.125, 1e-9);
    EXPECT_NEAR(Core::Geom::area(r->zoneNoi[1]), 49.875, 1e-9);
    EXPECT_NEAR(r->deplasareMaxima, 0.025, 1e-9);
    EXPECT_EQ(r->deplasareMaximaInterior, 0) << "both zones border a gap on the limit";
}

TEST(InchideRosturile, withoutGapsOrWhenAShiftIsTooLargeTheZonesStay) {
    Core::GeosContext geos;
    const std::vector<Geometry> faraRost{polygon({box(0, 0, 10, 5)}), polygon({box(10, 0, 20, 5)})};
    auto nimic = Repair::InchideRosturileDinMagazie(geos, faraRost, {}, {}, {});
    ASSERT_TRUE(nimic.has_value());
    EXPECT_EQ(nimic->rosturi, 0u);
    EXPECT_TRUE(nimic->atinse.empty());
    EXPECT_EQ(nimic->zoneNoi, faraRost);

    // A 6 cm slit inside one zone: filling it would move that zone's outline by metres.
    const std::vector<Geometry> cuFanta{
        polygon({box(0, 0, 10, 10), QV::Test::Geo::reversed(box(2, 5, 8, 5.06))})};
    auto r = Repair::InchideRosturileDinMagazie(geos, cuFanta, {}, {}, {});
    ASSERT_TRUE(r.has_value()) << r.error().message;
    EXPECT_FALSE(r->refuzFinal.has_value());
    EXPECT_EQ(r->rosturi, 1u);
    EXPECT_EQ(r->rosturiDeschise, 1u);
    EXPECT_NEAR(r->ariaDeschisa, 0.36, 1e-9);
    ASSERT_EQ(r->refuzuri.size(), 1u);
    EXPECT_EQ(r->refuzuri[0].motiv, Repair::MotivRefuz::DeplasarePreaMare);
    EXPECT_EQ(r->refuzuri[0].text.rfind("conturul s-ar muta cu ", 0), 0u) << r->refuzuri[0].text;
    EXPECT_TRUE(r->atinse.empty());
    EXPECT_EQ(r->zoneNoi, cuFanta);
}
