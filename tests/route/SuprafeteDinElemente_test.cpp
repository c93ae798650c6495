#include "route/SuprafeteDinElemente.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "core/geos/GeosLibrary.hpp"

using namespace QV;
using Traseu::Inel3;
using Traseu::Punct3;

namespace {

double arie(const Traseu::Triunghi& t) {
    return std::fabs((t.x1 - t.x0) * (t.y2 - t.y0) - (t.x2 - t.x0) * (t.y1 - t.y0)) / 2;
}

double arieTotala(const std::vector<Traseu::Triunghi>& ts) {
    double s = 0;
    for (const auto& t : ts) s += arie(t);
    return s;
}

// The square 0..10 turned about the x axis by `grade`, its centre at height 5.
Inel3 patratInclinat(double grade) {
    const double a = grade * std::numbers::pi / 180;
    Inel3 r;
    for (auto [x, v] : std::initializer_list<std::pair<double, double>>{{0, -5}, {10, -5}, {10, 5}, {0, 5}})
        r.push_back({x, v * std::cos(a), 5 + v * std::sin(a)});
    return r;
}

TEST(SuprafeteDinElemente, flatSquareGivesTwoTrianglesAtItsHeight) {
    const Inel3 deschis = {{0, 0, 3}, {10, 0, 3}, {10, 10, 3}, {0, 10, 3}};
    Inel3 inchis = deschis;
    inchis.push_back(deschis.front());
    const Inel3 repetat = {{0, 0, 3}, {10, 0, 3}, {10, 0, 3}, {10, 10, 3}, {0, 10, 3}, {0, 0, 3}};
    for (const auto& inel : {deschis, inchis, repetat}) {
        const auto ts = Traseu::SuprafeteDinElemente({inel}, 4);
        ASSERT_EQ(ts.size(), 2u);
        for (const auto& t : ts) {
            EXPECT_EQ(t.element, 4u);
            EXPECT_DOUBLE_EQ(t.z0, 3);
            EXPECT_DOUBLE_EQ(t.z1, 3);
            EXPECT_DOUBLE_EQ(t.z2, 3);
        }
        EXPECT_DOUBLE_EQ(arieTotala(ts), 100);
    }
}

TEST(SuprafeteDinElemente, slopeDecidesWhetherAFaceCounts) {
    struct Caz {
        double grade;
        bool triunghiuri;
    };
    for (const Caz c : {Caz{0, true}, Caz{10, true}, Caz{70, true}, Caz{75, false}, Caz{90, false}}) {
        SCOPED_TRACE(c.grade);
        const auto ts = Traseu::SuprafeteDinElemente({patratInclinat(c.grade)}, 0);
        EXPECT_EQ(!ts.empty(), c.triunghiuri);
    }
    // Heights of a tilted face lie on its plane through the centroid.
    const double panta = std::tan(10 * std::numbers::pi / 180);
    for (const auto& t : Traseu::SuprafeteDinElemente({patratInclinat(10)}, 0)) {
        EXPECT_NEAR(t.z0, 5 + t.y0 * panta, 1e-9);
        EXPECT_NEAR(t.z1, 5 + t.y1 * panta, 1e-9);
        EXPECT_NEAR(t.z2, 5 + t.y2 * panta, 1e-9);
    }
}

// GEOS triangulates these faces; without it the answer is empty, which is also what a failure
// gives, so the library must load first.
TEST(SuprafeteDinElemente, concaveFacesAndHolesAreTriangulatedExactly) {
    const auto loaded = Core::Geos::load();
    ASSERT_TRUE(loaded.has_value()) << "GEOS (libgeos_c.so.1) must load: " << loaded.error().message;
    const Inel3 l = {{0, 0, 1}, {20, 0, 1}, {20, 10, 1}, {10, 10, 1}, {10, 20, 1}, {0, 20, 1}};
    const auto tl = Traseu::SuprafeteDinElemente({l}, 0);
    ASSERT_EQ(tl.size(), 4u);
    EXPECT_NEAR(arieTotala(tl), 300, 1e-9);
    for (const auto& t : tl) {
        const double cx = (t.x0 + t.x1 + t.x2) / 3, cy = (t.y0 + t.y1 + t.y2) / 3;
        EXPECT_FALSE(cx > 10 && cy > 10) << "triangle outside the L";
        EXPECT_DOUBLE_EQ(t.z0, 1);
    }

    const Inel3 exterior = {{0, 0, 2}, {10, 0, 2}, {10, 10, 2}, {0, 10, 2}};
    const Inel3 gaura = {{4, 4, 2}, {4, 6, 2}, {6, 6, 2}, {6, 4, 2}};
    const auto tg = Traseu::SuprafeteDinElemente({exterior, gaura}, 1);
    EXPECT_NEAR(arieTotala(tg), 96, 1e-9);
    for (const auto& t : tg) {
        const double cx = (t.x0 + t.x1 + t.x2) / 3, cy = (t.y0 + t.y1 + t.y2) / 3;
        EXPECT_FALSE(cx > 4 && cx < 6 && cy > 4 && cy < 6) << "triangle inside the hole";
    }
}

TEST(SuprafeteDinElemente, degenerateRingsGiveNothingOrAreIgnored) {
    const Inel3 doua = {{0, 0, 0}, {5, 0, 0}};
    const Inel3 coliniare = {{0, 0, 0}, {5, 0, 0}, {10, 0, 0}};
    const Inel3 patrat = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
    EXPECT_TRUE(Traseu::SuprafeteDinElemente({doua}, 0).empty());
    EXPECT_TRUE(Traseu::SuprafeteDinElemente({coliniare}, 0).empty());
    EXPECT_TRUE(Traseu::SuprafeteDinElemente({}, 0).empty());
    // A hole of two points is dropped and the outer ring fanned.
    EXPECT_EQ(Traseu::SuprafeteDinElemente({patrat, doua}, 0).size(), 2u);
}

TEST(CurataInel, dropsRepeatsAndTheClosingPoint) {
    struct Caz {
        const char* nume;
        Inel3 intrare;
        std::size_t ramase;
    };
    const Caz cazuri[] = {
        {"open", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, 3},
        {"closed", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}}, 3},
        {"closed twice", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}, {0, 0, 1e-10}}, 3},
        {"repeat within 1e-9", {{0, 0, 0}, {1, 0, 0}, {1 + 5e-10, 0, 0}, {1, 1, 0}}, 3},
        {"near but apart", {{0, 0, 0}, {1, 0, 0}, {1 + 1e-8, 0, 0}, {1, 1, 0}}, 4},
        {"one point repeated", {{2, 2, 2}, {2, 2, 2}}, 1},
    };
    for (const auto& c : cazuri) {
        SCOPED_TRACE(c.nume);
        EXPECT_EQ(Traseu::CurataInel(c.intrare).size(), c.ramase);
    }
}

}  // namespace
