#include "route/Suprafete.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace QV;
using Traseu::Suprafete;
using Traseu::Triunghi;

namespace {

// Two triangles covering the square (x0, y0) … (x0 + a, y0 + a) at height z.
std::vector<Triunghi> patrat(double x0, double y0, double a, double z, std::uint64_t element) {
    return {{x0, y0, z, x0 + a, y0, z, x0 + a, y0 + a, z, element},
            {x0, y0, z, x0 + a, y0 + a, z, x0, y0 + a, z, element}};
}

TEST(Suprafete, emptySetHasNoGridAndNoFingerprint) {
    const auto s = Suprafete::Construieste({{"a", "placa"}}, {});
    EXPECT_EQ(s.elemente.size(), 1u);
    EXPECT_TRUE(s.triunghiuri.empty());
    EXPECT_EQ(s.amprenta, 0u);
    EXPECT_EQ(s.celula, 1.0);
    EXPECT_EQ(s.inversCelula, 1.0);
    EXPECT_EQ(s.coloane, 0);
    EXPECT_EQ(s.randuri, 0);
    EXPECT_TRUE(s.inceputuri.empty());
    EXPECT_TRUE(s.intrari.empty());
}

TEST(Suprafete, dropsTrianglesOfUnknownElementsAndSlivers) {
    auto t = patrat(0, 0, 10, 3, 0);
    t.push_back({0, 0, 0, 1, 0, 0, 2, 0, 0, 0});                   // collinear: no area
    t.push_back({0, 0, 0, 0.001, 0, 0, 0, 0.001, 0, 0});           // 5e-7 m²
    t.push_back({0, 0, 0, 1, 0, 0, 0, 1, 0, 1});                   // element 1 does not exist
    t.push_back({0, 0, 0, std::nan(""), 0, 0, 0, 1, 0, 0});        // NaN area
    const auto s = Suprafete::Construieste({{"a", "placa"}}, t);
    ASSERT_EQ(s.triunghiuri.size(), 2u);
    EXPECT_EQ(s.triunghiuri[0], t[0]);
    EXPECT_EQ(s.triunghiuri[1], t[1]);
    EXPECT_NE(s.amprenta, 0u);
}

TEST(Suprafete, gridCoversTheSetAndListsTrianglesInOrder) {
    auto t = patrat(100, 200, 10, 0, 0);
    const auto b = patrat(130, 200, 10, 1, 1);
    t.insert(t.end(), b.begin(), b.end());
    const auto s = Suprafete::Construieste({{"a", "placa"}, {"b", "mesh"}}, t);
    EXPECT_DOUBLE_EQ(s.origineX, 100);
    EXPECT_DOUBLE_EQ(s.origineY, 200);
    EXPECT_DOUBLE_EQ(s.intindereX, 40);
    EXPECT_DOUBLE_EQ(s.intindereY, 10);
    // Typical triangle: sqrt(50) ≈ 7.07 m.
    EXPECT_NEAR(s.celula, std::sqrt(50.0), 1e-12);
    EXPECT_EQ(s.coloane, static_cast<std::int64_t>(40 / s.celula) + 1);
    EXPECT_EQ(s.randuri, static_cast<std::int64_t>(10 / s.celula) + 1);
    ASSERT_EQ(s.inceputuri.size(), static_cast<std::size_t>(s.coloane * s.randuri + 1));
    EXPECT_EQ(s.intrari.size(), s.inceputuri.back());
    for (std::size_t k = 0; k + 1 < s.inceputuri.size(); ++k)
        for (auto i = s.inceputuri[k]; i + 1 < s.inceputuri[k + 1]; ++i) EXPECT_LT(s.intrari[i], s.intrari[i + 1]);
    // Every triangle is listed in the cell of its own centroid.
    for (std::uint32_t i = 0; i < s.pregatite.size(); ++i) {
        const auto& p = s.pregatite[i];
        const double cx = (p.x0 + p.x1 + p.x2) / 3, cy = (p.y0 + p.y1 + p.y2) / 3;
        const auto k = static_cast<std::size_t>(static_cast<std::int64_t>(cy / s.celula) * s.coloane +
                                                static_cast<std::int64_t>(cx / s.celula));
        bool gasit = false;
        for (auto j = s.inceputuri[k]; j < s.inceputuri[k + 1]; ++j) gasit = gasit || s.intrari[j] == i;
        EXPECT_TRUE(gasit) << "triangle " << i;
    }
    // The gap between the squares (x 110 … 130 from the origin 10 … 30) holds no triangle.
    const auto kGol = static_cast<std::size_t>(static_cast<std::int64_t>(20 / s.celula));
    EXPECT_EQ(s.inceputuri[kGol], s.inceputuri[kGol + 1]);
}

TEST(Suprafete, fingerprintFollowsTrianglesAndElementWords) {
    const auto t = patrat(0, 0, 10, 3, 0);
    const auto a = Suprafete::Construieste({{"g", "placa"}}, t);
    EXPECT_EQ(a.amprenta, Suprafete::Construieste({{"g", "placa"}}, t).amprenta);
    EXPECT_NE(a.amprenta, Suprafete::Construieste({{"g", "mesh"}}, t).amprenta);
    EXPECT_NE(a.amprenta, Suprafete::Construieste({{"g", "placa"}}, patrat(0, 0, 10, 3.5, 0)).amprenta);
}

TEST(TriunghiPregatit, touchesRectanglesOnlyWhenNoEdgeSeparatesThem) {
    // Counter-clockwise and clockwise forms of the same triangle (0,0) (4,0) (0,4).
    Traseu::TriunghiPregatit ccw{0, 0, 0, 4, 0, 0, 0, 4, 0, 16, 1.0 / 16, 0};
    Traseu::TriunghiPregatit cw{0, 0, 0, 0, 4, 0, 4, 0, 0, -16, -1.0 / 16, 0};
    struct Caz {
        const char* nume;
        double xmin, ymin, xmax, ymax;
        bool atinge;
    };
    const Caz cazuri[] = {
        {"inside", 0.5, 0.5, 1, 1, true},
        {"across the hypotenuse", 1.5, 1.5, 2.5, 2.5, true},
        {"beyond the hypotenuse", 3, 3, 4, 4, false},
        {"touching a vertex", 4, -1, 5, 0, true},
        {"left of the triangle", -2, 0, -1, 1, false},
    };
    for (const auto& c : cazuri) {
        SCOPED_TRACE(c.nume);
        EXPECT_EQ(ccw.AtingeDreptunghiul(c.xmin, c.ymin, c.xmax, c.ymax), c.atinge);
        EXPECT_EQ(cw.AtingeDreptunghiul(c.xmin, c.ymin, c.xmax, c.ymax), c.atinge);
    }
}

}  // namespace
