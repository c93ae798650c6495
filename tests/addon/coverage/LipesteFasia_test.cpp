// Strips given to a chosen neighbour or shared among the road zones, the triangle assignment that
// shares them, and the densification before the triangulation.

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "addon/coverage/Reparatii.hpp"
#include "core/GeometryTestHelpers.hpp"
#include "core/geos/GeosContext.hpp"
#include "core/geos/GeosGeometry.hpp"

using namespace QV;
using Core::Geom::Geometry;
using QV::Test::Geo::box;
using QV::Test::Geo::polygon;
using Repair::MotivRefuz;

namespace {

// Two road zones 1.5 m apart with the strip between them, and a zone above all three.
const Geometry kDrumStanga = polygon({box(0, 0, 10, 10)});
const Geometry kDrumDreapta = polygon({box(11.5, 0, 21.5, 10)});
const Geometry kZonaSus = polygon({box(0, 10, 21.5, 20)});
const Geometry kFasiaDintre = polygon({box(10, 0, 11.5, 10)});

Repair::Bucata fasiaFasie(const Geometry& forma, std::vector<std::uint64_t> vecini) {
    Repair::Bucata b;
    b.fel = static_cast<int>(Repair::FelBucata::Fasie);
    b.forma = forma;
    for (auto v : vecini) b.vecini.push_back({v, 1});
    return b;
}

double ariaCelulelorFasie(const std::vector<Core::GeosGeometry>& celule) {
    double s = 0;
    for (const auto& c : celule) s += *c.area();
    return s;
}

}  // namespace

TEST(LipesteFasia, stripGoesToTheRoadsOrToTheChosenZone) {
    Core::GeosContext geos;
    const std::vector<Geometry> zone{kDrumStanga, kDrumDreapta, kZonaSus};
    const std::vector<std::string> coduri{"ZF06", "ZF06", "ZF01"};
    const auto fasia = fasiaFasie(kFasiaDintre, {0, 1, 2});

    // Two roads: cut by triangles, both grow, together by the strip's 15 m²; the other zone stays.
    auto drumuri = Repair::LipesteFasia(geos, zone, coduri, fasia, {1, 0}, {});
    ASSERT_TRUE(drumuri.has_value()) << drumuri.error().message;
    ASSERT_FALSE(drumuri->refuz.has_value()) << drumuri->refuz->text;
    EXPECT_EQ(drumuri->atinse, (std::vector<std::uint64_t>{0, 1}));
    const double a0 = Core::Geom::area(drumuri->zoneNoi[0]), a1 = Core::Geom::area(drumuri->zoneNoi[1]);
    EXPECT_GT(a0, 100 + 5);
    EXPECT_GT(a1, 100 + 5);
    EXPECT_NEAR(a0 + a1, 215, 1e-6);
    EXPECT_TRUE(Repair::AceeasiForma(drumuri->zoneNoi[2], kZonaSus));
    for (auto t : drumuri->atinse) EXPECT_EQ(drumuri->zoneNoi[t].kind(), Core::Geom::Kind::Polygon);

    // The chosen zone above takes the strip whole.
    auto sus = Repair::LipesteFasia(geos, zone, coduri, fasia, {0, 2}, {});
    ASSERT_TRUE(sus.has_value()) << sus.error().message;
    ASSERT_FALSE(sus->refuz.has_value()) << sus->refuz->text;
    EXPECT_EQ(sus->atinse, (std::vector<std::uint64_t>{2}));
    EXPECT_NEAR(Core::Geom::area(sus->zoneNoi[2]), 215 + 15, 1e-6);
    EXPECT_TRUE(Repair::AceeasiForma(sus->zoneNoi[0], kDrumStanga));
}

TEST(LipesteFasia, refusals) {
    Core::GeosContext geos;
    const std::vector<Geometry> zone{kDrumStanga, kDrumDreapta, kZonaSus};
    const std::vector<std::string> coduri{"ZF06", "ZF06", "ZF01"};
    Repair::Bucata rost = fasiaFasie(kFasiaDintre, {0, 1});
    rost.fel = static_cast<int>(Repair::FelBucata::Rost);
    struct Caz {
        const char* nume;
        std::vector<Geometry> zone;
        std::vector<std::string> coduri;
        Repair::Bucata bucata;
        Repair::TintaFasie tinta;
        Repair::Refuz asteptat;
    };
    const Caz cazuri[] = {
        {"not a strip", zone, coduri, rost, {1, 0},
         {MotivRefuz::BucataNepotrivita, 0, "bucata nu e o fasie cu vecini"}},
        {"neighbour outside the list", zone, coduri, fasiaFasie(kFasiaDintre, {0, 5}), {1, 0},
         {MotivRefuz::BucataNepotrivita, 5, "vecinul fasiei nu e in lista"}},
        {"codes of other zones", zone, {"ZF06", "ZF06"}, fasiaFasie(kFasiaDintre, {0, 1}), {1, 0},
         {MotivRefuz::BucataNepotrivita, 0, "codurile nu sunt ale acestor zone: 2 coduri, 3 zone"}},
        {"no road among the neighbours", zone, {"ZF01", "ZF02", "ZF06"}, fasiaFasie(kFasiaDintre, {1, 0}), {1, 0},
         {MotivRefuz::NiciunDrumVecin, 1, "niciunul din cei 2 vecini ai fasiei nu e drum (ZF06)"}},
        {"chosen zone is no neighbour", zone, coduri, fasiaFasie(kFasiaDintre, {0, 1}), {0, 2},
         {MotivRefuz::BucataNepotrivita, 2, "zona ceruta nu e vecina cu fasia"}},
        {"strip runs over the zone", zone, coduri, fasiaFasie(polygon({box(9, 0, 11.5, 10)}), {0, 1}), {0, 0},
         {MotivRefuz::BucataNepotrivita, 0, "fasia calca zona pe 10 m2: nu e un loc fara zona al acestor zone"}},
        {"strip touches the zone at a corner only", {kDrumStanga}, {"ZF01"},
         fasiaFasie(polygon({box(10, 10, 11.5, 20)}), {0}), {0, 0},
         {MotivRefuz::ZonaDevenitaInvalida, 0, "zona ar iesi din 2 bucati: fasia o atinge doar intr-un punct"}},
    };
    for (const auto& c : cazuri) {
        SCOPED_TRACE(c.nume);
        auto r = Repair::LipesteFasia(geos, c.zone, c.coduri, c.bucata, c.tinta, {});
        ASSERT_TRUE(r.has_value()) << r.error().message;
        ASSERT_TRUE(r->refuz.has_value());
        EXPECT_EQ(*r->refuz, c.asteptat) << r->refuz->text;
        EXPECT_TRUE(r->zoneNoi.empty());
    }
}

// A triangle of 6 m² with each corner nearest to its own small zone: the corner triangles go to
// the corners' zones and the middle one to the zone nearest its centre. With two zones, the corner
// equally far from both goes to the first (ties keep the first zone), and the odd corner's zone
// gets only its corner triangle.
TEST(LipesteFasia, triangleAssignment) {
    Core::GeosContext geos;
    const std::vector<Geometry> zone{polygon({box(-1, -1, -0.5, -0.5)}), polygon({box(4.5, -1, 5, -0.5)}),
                                     polygon({box(1.5, 3.5, 2.5, 4)})};
    const std::vector<Core::GeosGeometry::Triangle> triunghi{{{{{0, 0}, {4, 0}, {2, 3}}}}};
    struct Caz {
        const char* nume;
        std::vector<std::uint64_t> tinte;
        std::vector<double> arii;
        std::vector<std::size_t> celule;
    };
    const Caz cazuri[] = {
        {"three owners", {0, 1, 2}, {1.5, 1.5, 3.0}, {1, 1, 2}},
        {"two owners, the top corner tied", {0, 1}, {4.5, 1.5}, {1, 1}},
        {"one owner", {1}, {6.0}, {1}},
    };
    for (const auto& c : cazuri) {
        SCOPED_TRACE(c.nume);
        auto r = Repair::AtribuieTriunghiurile(geos, zone, c.tinte, triunghi);
        ASSERT_TRUE(r.has_value()) << r.error().message;
        ASSERT_EQ(r->size(), c.tinte.size());
        for (std::size_t k = 0; k < c.tinte.size(); ++k) {
            EXPECT_EQ((*r)[k].size(), c.celule[k]) << "target " << k;
            EXPECT_NEAR(ariaCelulelorFasie((*r)[k]), c.arii[k], 1e-12) << "target " << k;
        }
    }
}

TEST(LipesteFasia, densification) {
    using Core::Geom::Ring;
    struct Caz {
        const char* nume;
        Ring inel;
        double pas;
        Ring asteptat;
    };
    const Caz cazuri[] = {
        {"1 m at 0.3 m gives quarters", {{0, 0}, {1, 0}}, 0.3, {{0, 0}, {0.25, 0}, {0.5, 0}, {0.75, 0}, {1, 0}}},
        {"a segment of exactly the step is kept", {{0, 0}, {0, 0.2}}, 0.2, {{0, 0}, {0, 0.2}}},
        {"a repeated point adds nothing", {{0, 0}, {0, 0}, {0.4, 0}}, 0.2, {{0, 0}, {0, 0}, {0.2, 0}, {0.4, 0}}},
        {"empty", {}, 0.2, {}},
    };
    for (const auto& c : cazuri) {
        SCOPED_TRACE(c.nume);
        EXPECT_EQ(Repair::IndesesteInelul(c.inel, c.pas), c.asteptat);
    }
    const auto doua = Repair::IndesesteConturul(
        QV::Test::Geo::multiPolygon({{box(0, 0, 1, 1)}, {box(5, 5, 6, 6)}}), 0.5);
    EXPECT_EQ(doua.kind(), Core::Geom::Kind::MultiPolygon);
    ASSERT_EQ(doua.parts().size(), 2u);
    EXPECT_EQ(doua.parts()[1][0].size(), 9u);
    EXPECT_EQ(Repair::IndesesteConturul(kFasiaDintre, 0.2).kind(), Core::Geom::Kind::Polygon);
}
