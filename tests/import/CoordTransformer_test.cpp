#include "import/CoordTransformer.hpp"

#include <cmath>
#include <limits>
#include <sstream>

#include <gtest/gtest.h>

#include "support/CrossCheck.hpp"
#include "support/TestSupport.hpp"

using namespace QV::Core;
using namespace QV::Core::Geom;

namespace {

const char* kNonFinite =
    "coordinate transform produced a non-finite result (vertex outside the projection domain)";

Geometry square(double x, double y, double side) {
    return Geometry::fromRings(
        {Ring{{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}, {x, y}}});
}

}  // namespace

TEST(CoordTransformer, knownStereo70Values) {
    struct Case {
        const char* source;
        const char* target;
        Point in;
        Point out;
        double tolerance;
    } cases[] = {
        // Bucharest; EPSG:3844 declares northing first, the result must still be (east, north).
        {"EPSG:4326", "EPSG:3844", {26.1, 44.43}, {587700.429, 326177.222}, 1e-3},
        {"EPSG:3844", "EPSG:4326", {587700.429, 326177.222}, {26.1, 44.43}, 1e-7},
        {"EPSG:3844", "EPSG:3844", {587700.429, 326177.222}, {587700.429, 326177.222}, 1e-9},
    };
    CoordTransformer t;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.source) + "->" + c.target);
        Geometry g = Geometry::fromPoint(c.in);
        auto r = t.transform(g, c.source, c.target);
        ASSERT_TRUE(r.has_value()) << describe(r.error());
        EXPECT_NEAR(g.parts()[0][0][0].x, c.out.x, c.tolerance);
        EXPECT_NEAR(g.parts()[0][0][0].y, c.out.y, c.tolerance);
    }
}

TEST(CoordTransformer, agreesWithCs2cs) {
    QV_NEEDS(::QV::Test::missingProgram("cs2cs"));
    // Longitude, latitude: across Romania, plus one far outside it, which PROJ still places.
    const Point lonLat[] = {{26.1, 44.43}, {21.2, 45.75}, {27.6, 47.16}, {23.6, 46.77}, {-120, 40}};
    Ring ring(std::begin(lonLat), std::end(lonLat));
    Geometry g = Geometry::fromLine(ring);
    CoordTransformer t;
    auto r = t.transform(g, "EPSG:4326", "EPSG:3844");
    ASSERT_TRUE(r.has_value()) << describe(r.error());
    for (size_t i = 0; i < ring.size(); ++i) {
        std::ostringstream cmd;
        cmd.precision(12);
        // cs2cs follows the authority's axis order: latitude first in, northing first out.
        cmd << "echo '" << ring[i].y << ' ' << ring[i].x << "' | cs2cs -f %.6f EPSG:4326 EPSG:3844";
        std::string out;
        ASSERT_EQ(QV::Test::runCommand(cmd.str(), &out), 0);
        std::istringstream in(out);
        double north = 0, east = 0;
        in >> north >> east;
        SCOPED_TRACE(out);
        EXPECT_NEAR(g.parts()[0][0][i].x, east, 1e-3);
        EXPECT_NEAR(g.parts()[0][0][i].y, north, 1e-3);
    }
}

TEST(CoordTransformer, keepsKindPartsOrderAndArcs) {
    Geometry g = Geometry::collect(Kind::MultiPolygon, {square(500000, 500000, 100), square(600000, 400000, 10)});
    g.arcs() = {Arc{1, 0.75}};
    const Geometry before = g;
    CoordTransformer t;
    ASSERT_TRUE(t.transform(g, "EPSG:3844", "EPSG:4326").has_value());
    EXPECT_EQ(g.kind(), Kind::MultiPolygon);
    EXPECT_EQ(g.arcs(), before.arcs());
    ASSERT_EQ(g.parts().size(), 2u);
    ASSERT_EQ(g.parts()[0][0].size(), 5u);
    // The projection's false origin (500000, 500000) is its centre, 46 N 25 E on Pulkovo 1942(58);
    // the datum shift to WGS 84 moves it by about a hundred metres.
    EXPECT_NEAR(g.parts()[0][0][0].x, 25.0, 0.01);
    EXPECT_NEAR(g.parts()[0][0][0].y, 46.0, 0.01);
    EXPECT_EQ(g.parts()[0][0][0], g.parts()[0][0][4]);
    EXPECT_GT(g.parts()[1][0][0].x, g.parts()[0][0][0].x);
    EXPECT_LT(g.parts()[1][0][0].y, g.parts()[0][0][0].y);
}

TEST(CoordTransformer, failuresLeaveTheGeometryUntouched) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        const char* source;
        const char* target;
        Geometry geometry;
        std::string where;
        std::optional<std::string> message;  // nullopt: PROJ's own text, not checked word for word
        std::optional<std::int32_t> native;
    } cases[] = {
        {"misspelt authority", "EPSX:3844", "EPSG:4326", square(500000, 500000, 10),
         "CoordTransformer::transform(create EPSX:3844->EPSG:4326)", std::nullopt, 4096},
        // Beyond the pole Mercator has no image: PROJ reports it itself, so its number wins.
        {"vertex outside the projection", "EPSG:4326", "EPSG:3857",
         Geometry::fromRings({Ring{{20, 40}, {21, 40}, {21, 95}, {20, 40}}}),
         "CoordTransformer::transform(reproject EPSG:4326->EPSG:3857)", std::nullopt, 2049},
        // A NaN passes an identity through without PROJ setting an error number.
        {"non-finite result", "EPSG:3844", "EPSG:3844",
         Geometry::fromLine({{500000, 500000}, {nan, 500010}, {500020, 500020}}),
         "CoordTransformer::transform(reproject EPSG:3844->EPSG:3844)", kNonFinite, std::nullopt},
    };
    CoordTransformer t;
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Geometry g = c.geometry;
        const std::vector<std::uint8_t> wkbBefore = toWkb(g);  // NaN != NaN: compare the bytes
        auto r = t.transform(g, c.source, c.target);
        ASSERT_FALSE(r.has_value());
        EXPECT_EQ(r.error().code, ErrorCode::Proj);
        EXPECT_EQ(r.error().where, c.where);
        EXPECT_EQ(r.error().nativeCode, c.native);
        if (c.message)
            EXPECT_EQ(r.error().message, *c.message);
        else
            EXPECT_FALSE(r.error().message.empty());
        EXPECT_EQ(toWkb(g), wkbBefore);
        // The transformer stays usable.
        Geometry ok = Geometry::fromPoint({26.1, 44.43});
        EXPECT_TRUE(t.transform(ok, "EPSG:4326", "EPSG:3844").has_value());
    }
}

TEST(CoordTransformer, withoutContextOnlyEmptyGeometriesSucceed) {
    CoordTransformer t{CoordTransformer::NoContext{}};
    EXPECT_FALSE(t.hasContext());

    Geometry empty(Kind::Polygon, {}, {Arc{0, 1}});
    const Geometry emptyBefore = empty;
    EXPECT_TRUE(t.transform(empty, "no such crs", "EPSG:3844").has_value());
    EXPECT_EQ(empty, emptyBefore);

    Geometry g = Geometry::fromPoint({1, 2});
    auto r = t.transform(g, "EPSG:4326", "EPSG:3844");
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), Error(ErrorCode::Proj, "PROJ context not initialized", "CoordTransformer::transform"));
    EXPECT_EQ(g, Geometry::fromPoint({1, 2}));
}

TEST(CoordTransformer, movedTransformerKeepsWorking) {
    CoordTransformer a;
    CoordTransformer b = std::move(a);
    EXPECT_FALSE(a.hasContext());
    Geometry g = Geometry::fromPoint({26.1, 44.43});
    EXPECT_TRUE(b.transform(g, "EPSG:4326", "EPSG:3844").has_value());
    a = std::move(b);
    g = Geometry::fromPoint({26.1, 44.43});
    EXPECT_TRUE(a.transform(g, "EPSG:4326", "EPSG:3844").has_value());
}

TEST(CoordTransformer, keepsEachOperationAndForgetsTheErrorOfItsLastUse) {
    CoordTransformer t;
    // A failed creation is not kept, so the count shows only the pairs that worked.
    Geometry bad = Geometry::fromPoint({1, 2});
    ASSERT_FALSE(t.transform(bad, "EPSX:1", "EPSG:3844").has_value());
    EXPECT_EQ(t.cachedOperations(), 0u);

    // Beyond the pole the kept operation records PROJ's error number; the next use of the same
    // operation must not inherit it.
    Geometry pole = Geometry::fromLine({{20, 40}, {21, 95}});
    ASSERT_FALSE(t.transform(pole, "EPSG:4326", "EPSG:3857").has_value());
    Geometry fine = Geometry::fromLine({{20, 40}, {21, 45}});
    auto r = t.transform(fine, "EPSG:4326", "EPSG:3857");
    ASSERT_TRUE(r.has_value()) << describe(r.error());
    EXPECT_EQ(t.cachedOperations(), 1u);

    // Same pair again: the same operation, the same answer; another pair adds one.
    Geometry a = Geometry::fromPoint({26.1, 44.43});
    Geometry b = Geometry::fromPoint({26.1, 44.43});
    ASSERT_TRUE(t.transform(a, "EPSG:4326", "EPSG:3844").has_value());
    ASSERT_TRUE(t.transform(b, "EPSG:4326", "EPSG:3844").has_value());
    EXPECT_EQ(a, b);
    EXPECT_EQ(t.cachedOperations(), 2u);
    // The key is the pair of texts in order: the reverse direction is its own operation.
    ASSERT_TRUE(t.transform(a, "EPSG:3844", "EPSG:4326").has_value());
    EXPECT_EQ(t.cachedOperations(), 3u);
    EXPECT_NEAR(a.parts()[0][0][0].x, 26.1, 1e-7);
}
