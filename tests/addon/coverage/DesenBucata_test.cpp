// The palette's drawing of one coverage piece: the view framed around it, holes opened by a slit,
// one entry per drawn neighbour, and hatch lines that line up across views.

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "addon/coverage/DesenBucata.hpp"
#include "addon/coverage/Reparatii.hpp"
#include "core/GeometryTestHelpers.hpp"
#include "core/geos/GeosContext.hpp"

using namespace QV;
using Core::Geom::Geometry;
using QV::Test::Geo::box;
using QV::Test::Geo::polygon;
using QV::Test::Geo::reversed;

namespace {

Repair::Bucata bucataDesen(const Geometry& forma, std::vector<std::uint64_t> vecini,
                           Repair::FelBucata fel = Repair::FelBucata::Gol) {
    Repair::Bucata b;
    b.fel = static_cast<int>(fel);
    b.forma = forma;
    for (auto v : vecini) b.vecini.push_back({v, 0});
    return b;
}

}  // namespace

TEST(DesenBucata, viewFramesThePiece) {
    Core::GeosContext geos;
    struct Caz {
        const char* nume;
        double x0, y0, x1, y1;
        double latime;
    };
    const Caz cazuri[] = {
        {"small piece: the smallest view", 100, 200, 101, 200.5, 12},
        {"wide piece: margin on the width", 0, 0, 40, 10, 64},
        {"tall piece: margin on the height", 0, 0, 10, 30, 76.8},
    };
    for (const auto& c : cazuri) {
        SCOPED_TRACE(c.nume);
        auto d = Repair::DesenBucata(geos, bucataDesen(polygon({box(c.x0, c.y0, c.x1, c.y1)}), {}), {}, {});
        ASSERT_TRUE(d.has_value()) << d.error().message;
        EXPECT_NEAR(d->latimeM, c.latime, 1e-12);
        EXPECT_EQ(d->raport, 1.6);
        ASSERT_EQ(d->bucata.contur.size(), 1u);
        ASSERT_EQ(d->bucata.umplere.size(), 1u);
        // Centred: the piece's box in view units is symmetric about the view's centre (0.5, 0.5/1.6).
        double xmin = 1e9, xmax = -1e9, ymin = 1e9, ymax = -1e9;
        for (const auto& p : d->bucata.contur[0]) {
            xmin = std::min(xmin, p.x), xmax = std::max(xmax, p.x);
            ymin = std::min(ymin, p.y), ymax = std::max(ymax, p.y);
        }
        EXPECT_NEAR((xmin + xmax) / 2, 0.5, 1e-12);
        EXPECT_NEAR((ymin + ymax) / 2, 0.5 / 1.6, 1e-12);
        EXPECT_NEAR(xmax - xmin, (c.x1 - c.x0) / c.latime, 1e-12);
        EXPECT_NEAR(ymax - ymin, (c.y1 - c.y0) / c.latime, 1e-12);
        EXPECT_LT(ymin, ymax);
    }
}

// A gap around an island zone: filled as one outline opened by a slit from the island's highest
// point, while the outline list keeps the island's ring.
TEST(DesenBucata, holeOpenedBySlit) {
    Core::GeosContext geos;
    const Geometry gol = polygon({box(0, 0, 10, 10), reversed(box(4, 4, 6, 6))});
    auto d = Repair::DesenBucata(geos, bucataDesen(gol, {}), {}, {});
    ASSERT_TRUE(d.has_value()) << d.error().message;
    EXPECT_EQ(d->bucata.contur.size(), 2u);
    ASSERT_EQ(d->bucata.umplere.size(), 1u);
    const double w = d->latimeM;   // 25.6: 1.6 x 1.6 x 10
    const double a = w * 0.004 / 100;
    // The slit runs from just below the island's top left corner up through the gap's top edge.
    const double slit = 2 * a * (10 - 6) + a * a;
    EXPECT_NEAR(Repair::AriaInelului(d->bucata.umplere[0]) * w * w, 96 - slit, 1e-9);
}

TEST(DesenBucata, oneEntryPerDrawnNeighbour) {
    Core::GeosContext geos;
    // Six zones around a 2 x 2 hole at (10, 10).
    std::vector<Geometry> zone{polygon({box(0, 0, 10, 20)}),  polygon({box(12, 0, 20, 20)}),
                               polygon({box(10, 0, 11, 10)}), polygon({box(11, 0, 12, 10)}),
                               polygon({box(10, 12, 11, 20)}), polygon({box(11, 12, 12, 20)})};
    const Geometry gaura = polygon({box(10, 10, 12, 12)});
    struct Caz {
        const char* nume;
        std::vector<std::uint64_t> vecini;
        std::vector<bool> desenate;
    };
    const Caz cazuri[] = {
        {"six neighbours: the first four", {0, 1, 2, 3, 4, 5}, {true, true, true, true}},
        {"a position outside the list stays empty in place", {0, 9, 1}, {true, false, true}},
        {"one neighbour", {2}, {true}},
    };
    for (const auto& c : cazuri) {
        SCOPED_TRACE(c.nume);
        auto d = Repair::DesenBucata(geos, bucataDesen(gaura, c.vecini), zone, {});
        ASSERT_TRUE(d.has_value()) << d.error().message;
        ASSERT_EQ(d->zone.size(), c.desenate.size());
        for (std::size_t k = 0; k < c.desenate.size(); ++k) {
            EXPECT_EQ(!d->zone[k].forma.contur.empty(), c.desenate[k]) << k;
            EXPECT_EQ(d->zone[k].eticheta.has_value(), c.desenate[k]) << k;
        }
    }
    // The label of the big left zone, cut to the view (x from 5 to 10 of it): its inscribed
    // circle's radius is 2.5 m, the centre 2.5 m left of the hole's edge.
    auto d = Repair::DesenBucata(geos, bucataDesen(gaura, {0}), zone, {});
    ASSERT_TRUE(d.has_value());
    ASSERT_TRUE(d->zone[0].eticheta.has_value());
    EXPECT_NEAR(d->zone[0].eticheta->raza * d->latimeM, 2.5, 12 * 0.004);
    EXPECT_NEAR(d->zone[0].eticheta->x * d->latimeM, 2.5, 12 * 0.004);
}

// Every hatch line is y = x + U with U on the grid through the view's lower left corner, so that
// two drawings sharing that corner line up.
TEST(DesenBucata, hatchLinesRunThroughTheViewCorner) {
    Core::GeosContext geos;
    const Geometry triunghi = Geometry::fromRings({{{3, 1}, {9, 2}, {4, 6}, {3, 1}}});
    auto d = Repair::DesenBucata(geos, bucataDesen(triunghi, {}), {}, {});
    ASSERT_TRUE(d.has_value()) << d.error().message;
    ASSERT_GT(d->hasura.size(), 5u);
    const double w = d->latimeM, h = w / 1.6;
    const double stanga = 6 - w / 2, jos = 3.5 - h / 2, sus = jos + h;
    const double s = std::sqrt(2.0) * w * 0.04;
    for (const auto& l : d->hasura) {
        const double x1 = stanga + l[0] * w, y1 = sus - l[1] * w, x2 = stanga + l[2] * w, y2 = sus - l[3] * w;
        EXPECT_NEAR(y1 - x1, y2 - x2, 1e-9) << "45 degrees";
        const double pasi = ((y1 - x1) - (jos - stanga)) / s;
        EXPECT_NEAR(pasi, std::round(pasi), 1e-9);
    }
}
