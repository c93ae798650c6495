// The locator fed by the real transformer, checked against PROJ's own command-line tools.
#include <cmath>
#include <numbers>
#include <sstream>

#include <gtest/gtest.h>

#include "core/Stereo70Locator.hpp"
#include "import/CoordTransformer.hpp"
#include "support/CrossCheck.hpp"
#include "support/TestSupport.hpp"

using namespace QV::Core;
using namespace QV::Core::Geom;

namespace {

// Stereo 70 (east, north) points across the country, and the projection's centre.
const Point kPoints[] = {
    {587700.429, 326177.222},  // Bucharest
    {206000.0, 476000.0},      // Timișoara
    {696000.0, 634000.0},      // Iași
    {393000.0, 586000.0},      // Cluj-Napoca
    {500000.0, 500000.0},      // 46 N 25 E
};

}  // namespace

TEST(Stereo70LocatorProj, latitudeAndLongitudeMatchCs2cs) {
    QV_NEEDS(::QV::Test::missingProgram("cs2cs"));
    CoordTransformer t;
    ReprojectFn fn = [&t](Geometry& g, std::string_view s, std::string_view d) { return t.transform(g, s, d); };
    for (const auto& p : kPoints) {
        std::ostringstream cmd;
        cmd.precision(12);
        // cs2cs follows the authority's axis order: northing first in, latitude first out.
        cmd << "echo '" << p.y << ' ' << p.x << "' | cs2cs -f %.10f EPSG:3844 EPSG:4326";
        std::string out;
        ASSERT_EQ(QV::Test::runCommand(cmd.str(), &out), 0);
        std::istringstream in(out);
        double lat = 0, lon = 0;
        in >> lat >> lon;
        SCOPED_TRACE(out);
        auto r = LoculDinStereo70(p, fn);
        ASSERT_TRUE(r.has_value()) << describe(r.error());
        EXPECT_NEAR(r->latitudine, lat, 1e-7);
        EXPECT_NEAR(r->longitudine, lon, 1e-7);
    }
}

TEST(Stereo70LocatorProj, convergenceMatchesProjMagnitudeWithOppositeSign) {
    QV_NEEDS(::QV::Test::missingProgram("proj"));
    CoordTransformer t;
    ReprojectFn fn = [&t](Geometry& g, std::string_view s, std::string_view d) { return t.transform(g, s, d); };
    for (const auto& p : kPoints) {
        auto r = LoculDinStereo70(p, fn);
        ASSERT_TRUE(r.has_value()) << describe(r.error());
        std::ostringstream cmd;
        cmd.precision(12);
        // Stereo 70's own definition on the Krassovsky ellipsoid; -V reports, among others, the
        // convergence in degrees ("Convergence : 0d46'50.943\" [ 0.78081737 ]"), positive east of
        // the central meridian.
        cmd << "echo '" << r->longitudine << ' ' << r->latitudine
            << "' | proj -V +proj=sterea +lat_0=46 +lon_0=25 +k=0.99975 +x_0=500000 +y_0=500000 "
               "+ellps=krass | sed -n 's/^Convergence *:.*\\[ *\\([-+0-9.eE]*\\) *\\].*/\\1/p'";
        std::string out;
        ASSERT_EQ(QV::Test::runCommand(cmd.str(), &out), 0);
        ASSERT_FALSE(out.empty()) << cmd.str();
        const double projDegrees = std::stod(out);
        const double ours = r->convergenta * 180 / std::numbers::pi;
        SCOPED_TRACE(testing::Message() << "proj " << projDegrees << " ours " << ours);
        EXPECT_NEAR(std::abs(ours), std::abs(projDegrees), 0.002);
        // Ours is the negated azimuth of grid north: west of the central meridian it is positive.
        if (std::abs(projDegrees) > 0.01) {
            EXPECT_EQ(std::signbit(ours), !std::signbit(projDegrees));
        }
    }
}
