// Loop and overlap repairs, the verification every repair ends with, and the number text of
// their messages (against Python's '%.9g').

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "addon/coverage/Reparatii.hpp"
#include "core/GeometryTestHelpers.hpp"
#include "core/geos/GeosContext.hpp"
#include "core/geos/GeosGeometry.hpp"
#include "support/CrossCheck.hpp"
#include "support/TestSupport.hpp"

using namespace QV;
using Core::Geom::Geometry;
using QV::Test::Geo::box;
using QV::Test::Geo::polygon;
using Repair::MotivRefuz;

namespace {

// A 100 x 100 square whose left side makes a bowtie lobe of depth d: the loop is a triangle of
// 2.5·d m² outside the square, the repaired zone 10000 + 5·d m².
Geometry patratCuBucla(double d) {
    return polygon({{{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 55}, {-d, 45}, {-d, 55}, {0, 45}, {0, 0}}});
}

Repair::Bucata primaDeFel(const std::vector<Repair::Bucata>& bucati, Repair::FelBucata fel) {
    for (const auto& b : bucati)
        if (b.fel == static_cast<int>(fel)) return b;
    ADD_FAILURE() << "no piece of kind " << static_cast<int>(fel);
    return {};
}

}  // namespace

TEST(Reparatii, numberTextMatchesPythonPercentG) {
    const std::vector<double> valori{1234.5678, 2.0 / 3.0, 1e-7, 0.0001, 123456789.0, 1234567890.0, -0.5, 0.0, 250,
                                     2.38095238095, 1e21};
    std::string lista, ale;
    for (double v : valori) {
        char buf[40];
        std::snprintf(buf, sizeof buf, "%.17g", v);
        lista += std::string(lista.empty() ? "" : ",") + buf;
        ale += Repair::TextNumar(v) + "\n";
    }
    EXPECT_EQ(Repair::TextNumar(2.0 / 3.0), "0.666666667");
    EXPECT_EQ(Repair::TextNumar(1e-7), "1e-07");
    QV_NEEDS(QV::Test::missingPython(""));
    std::string out;
    ASSERT_EQ(QV::Test::runCommand(QV::Test::systemPython() + " -c \"for v in [" + lista +
                                       "]: print('%.9g' % v)\"",
                                   &out),
              0);
    EXPECT_EQ(ale, out);
}

TEST(Reparatii, loopRemoval) {
    Core::GeosContext geos;
    const Repair::Toleranta tol;
    const Geometry vecin = polygon({box(100, 0, 150, 100)});
    struct Caz {
        const char* nume;
        double adancime;
        std::optional<MotivRefuz> refuz;
        std::string text;
    };
    const Caz cazuri[] = {
        {"0.5 % of the zone goes", 20, std::nullopt, ""},
        {"2.4 % is too large", 100, MotivRefuz::BuclaPreaMare,
         "bucla are 250 m2 din 10500 m2 (2.38095238%), se scoate doar sub 1%"},
    };
    for (const auto& c : cazuri) {
        SCOPED_TRACE(c.nume);
        const std::vector<Geometry> zone{vecin, patratCuBucla(c.adancime)};
        auto analiza = Repair::AnalizaAcoperirii(geos, zone, {}, {});
        ASSERT_TRUE(analiza.has_value());
        const auto bucla = primaDeFel(analiza->bucati, Repair::FelBucata::Bucla);
        auto r = Repair::ScoateBucla(geos, zone, bucla, tol);
        ASSERT_TRUE(r.has_value()) << r.error().message;
        if (c.refuz) {
            ASSERT_TRUE(r->refuz.has_value());
            EXPECT_EQ(r->refuz->motiv, *c.refuz);
            EXPECT_EQ(r->refuz->index, 1u);
            EXPECT_EQ(r->refuz->text, c.text);
            EXPECT_TRUE(r->zoneNoi.empty());
            continue;
        }
        ASSERT_FALSE(r->refuz.has_value()) << r->refuz->text;
        EXPECT_EQ(r->atinse, (std::vector<std::uint64_t>{1}));
        ASSERT_EQ(r->zoneNoi.size(), 2u);
        EXPECT_TRUE(Repair::AceeasiForma(r->zoneNoi[0], vecin));
        EXPECT_EQ(r->zoneNoi[1].kind(), Core::Geom::Kind::Polygon);
        EXPECT_NEAR(Core::Geom::area(r->zoneNoi[1]), 10000 + 2.5 * c.adancime, 1e-9);
    }

    // Pieces that are not a loop of a listed zone are refused, not errors.
    const std::vector<Geometry> zone{vecin, patratCuBucla(20)};
    Repair::Bucata strain;
    strain.fel = static_cast<int>(Repair::FelBucata::Bucla);
    strain.forma = polygon({box(0, 0, 1, 1)});
    strain.vecini = {{0, 0}};
    auto valid = Repair::ScoateBucla(geos, zone, strain, tol);
    ASSERT_TRUE(valid.has_value());
    ASSERT_TRUE(valid->refuz.has_value());
    EXPECT_EQ(valid->refuz->text, "conturul zonei e valid: nu are bucla");
    strain.vecini = {{7, 0}};
    auto afara = Repair::ScoateBucla(geos, zone, strain, tol);
    ASSERT_TRUE(afara.has_value());
    EXPECT_EQ(afara->refuz->text, "bucata nu e bucla unei zone din lista");
}

TEST(Reparatii, overlapGoesToTheChosenZone) {
    Core::GeosContext geos;
    const std::vector<Geometry> zone{polygon({box(0, 0, 10, 10)}), polygon({box(8, 0, 20, 10)})};
    auto analiza = Repair::AnalizaAcoperirii(geos, zone, {}, {});
    ASSERT_TRUE(analiza.has_value());
    const auto bucata = primaDeFel(analiza->bucati, Repair::FelBucata::Suprapunere);
    for (bool alDoilea : {false, true}) {
        SCOPED_TRACE(alDoilea ? "second keeps" : "first keeps");
        auto r = Repair::ImparteSuprapunerea(geos, zone, bucata, alDoilea, {});
        ASSERT_TRUE(r.has_value()) << r.error().message;
        ASSERT_FALSE(r->refuz.has_value()) << r->refuz->text;
        const std::uint64_t pierde = alDoilea ? 0 : 1;
        EXPECT_EQ(r->atinse, (std::vector<std::uint64_t>{pierde}));
        EXPECT_NEAR(Core::Geom::area(r->zoneNoi[pierde]), Core::Geom::area(zone[pierde]) - 20, 1e-6);
        EXPECT_TRUE(Repair::AceeasiForma(r->zoneNoi[1 - pierde], zone[1 - pierde]));
    }
}

TEST(Reparatii, verificationRefusals) {
    Core::GeosContext geos;
    const Geometry a = polygon({box(0, 0, 10, 10)});
    const Geometry b = polygon({box(10, 0, 20, 10)});
    const Geometry c = polygon({box(30, 0, 40, 10)});
    Geometry bMutat = b;
    bMutat.parts()[0][0][2].x += 1e-12;
    const Geometry aCrescut = polygon({box(0, 0, 12, 10)});
    const std::vector<Geometry> trei{a, b, c};
    struct Caz {
        const char* nume;
        std::vector<Geometry> inainte, dupa;
        std::vector<std::uint64_t> atinse;
        double schimbare;
        std::optional<Repair::Refuz> asteptat;
    };
    const Caz cazuri[] = {
        {"count changed", {a, b, c, a, b}, {a, b, c, a}, {}, 0,
         Repair::Refuz{MotivRefuz::ZonaNeatinsaSchimbata, 4, "numarul zonelor s-a schimbat: 5 -> 4"}},
        {"nothing touched, nothing expected", trei, trei, {}, 0, std::nullopt},
        {"nothing touched, area expected", trei, trei, {}, 1,
         Repair::Refuz{MotivRefuz::SuprafataSchimbata, 0, "suprafata acoperita ar fi 0 m2, trebuia 1 m2"}},
        {"untouched zone moved by 1e-12", trei, {a, bMutat, c}, {0}, 0,
         Repair::Refuz{MotivRefuz::ZonaNeatinsaSchimbata, 1, "o zona din afara reparatiei s-a schimbat"}},
        {"touched index outside", trei, trei, {3}, 0,
         Repair::Refuz{MotivRefuz::ZonaNeatinsaSchimbata, 3, "zona atinsa nu e in lista"}},
        {"grown over its neighbour", trei, {aCrescut, b, c}, {0}, 0,
         Repair::Refuz{MotivRefuz::SuprapunereNoua, 0, "calca zona 1 pe 20 m2, inainte 0 m2"}},
        {"touched zone vanishes", trei, {Geometry(Core::Geom::Kind::Polygon, {}), b, c}, {0}, -100,
         Repair::Refuz{MotivRefuz::ZonaDevenitaInvalida, 0, "zona ar disparea sau nu ar mai fi o suprafata"}},
    };
    for (const auto& c0 : cazuri) {
        SCOPED_TRACE(c0.nume);
        auto r = Repair::VerificaReparatia(geos, c0.inainte, c0.dupa, c0.atinse, c0.schimbare, {});
        ASSERT_TRUE(r.has_value()) << r.error().message;
        EXPECT_EQ(*r, c0.asteptat) << (r->has_value() ? r->value().text : std::string("accepted"));
    }
}

TEST(Reparatii, outlineShiftIsTheHausdorffDistanceOfTheOutlines) {
    Core::GeosContext geos;
    const std::vector<std::pair<Geometry, Geometry>> perechi{
        {polygon({box(0, 0, 10, 10)}), polygon({box(0.3, 0, 10.3, 10)})},
        {polygon({box(0, 0, 10, 10)}), polygon({{{0, 0}, {10, 0}, {10, 10}, {5, 10.07}, {0, 10}, {0, 0}}})},
        {polygon({box(0, 0, 40, 3)}), polygon({box(0, 0, 40, 3), QV::Test::Geo::reversed(box(10, 1, 12, 2))})},
    };
    std::vector<double> ale;
    std::string perechiHex;
    for (const auto& [a, b] : perechi) {
        auto ga = Core::GeosGeometry::fromGeometry(geos, a);
        auto gb = Core::GeosGeometry::fromGeometry(geos, b);
        ASSERT_TRUE(ga && gb);
        auto d = Repair::DeplasareaConturului(geos, *ga, *gb);
        ASSERT_TRUE(d.has_value()) << d.error().message;
        ale.push_back(*d);
        perechiHex += QV::Test::hex(Core::Geom::toWkb(a)) + " " + QV::Test::hex(Core::Geom::toWkb(b)) + "\n";
    }
    EXPECT_NEAR(ale[0], 0.3, 1e-12);

    QV_NEEDS(QV::Test::missingPython("shapely"));
    QV::Test::TempDir dir;
    QV::Test::writeFile(dir / "pairs.txt", perechiHex);
    QV::Test::writeFile(dir / "check.py",
                        "import sys\n"
                        "from shapely import wkb\n"
                        "for line in open(sys.argv[1]):\n"
                        "    a, b = (wkb.loads(bytes.fromhex(h)) for h in line.split())\n"
                        "    print(repr(a.boundary.hausdorff_distance(b.boundary)))\n");
    std::string out;
    ASSERT_EQ(QV::Test::runCommand(QV::Test::systemPython() + " " + (dir / "check.py").string() + " " +
                                       (dir / "pairs.txt").string(),
                                   &out),
              0);
    std::istringstream linii(out);
    for (double d : ale) {
        double lor = -1;
        linii >> lor;
        EXPECT_NEAR(d, lor, 1e-12);
    }
}
