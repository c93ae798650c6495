#include "core/Stereo70Locator.hpp"

#include <cmath>
#include <limits>
#include <numbers>

#include <gtest/gtest.h>

using namespace QV::Core;
using namespace QV::Core::Geom;

namespace {

// A reprojection that answers fixed longitude/latitude pairs for the two points it is given.
ReprojectFn answering(Point first, Point second) {
    return [=](Geometry& g, std::string_view, std::string_view) -> Status {
        g = Geometry::fromLine({first, second});
        return {};
    };
}

Error locatorError(const char* message) { return Error(ErrorCode::Proj, message, "Geom::LoculDinStereo70"); }

}  // namespace

TEST(Stereo70Locator, handsTheFunctionTwoPointsGridNorthApart) {
    Geometry seen;
    std::string source, target;
    ReprojectFn spy = [&](Geometry& g, std::string_view s, std::string_view t) -> Status {
        seen = g;
        source = s;
        target = t;
        g = Geometry::fromLine({{25.0, 46.0}, {25.0, 46.001}});
        return {};
    };
    auto r = LoculDinStereo70({587700.5, 326177.25}, spy);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(seen, Geometry::fromLine({{587700.5, 326177.25}, {587700.5, 326277.25}}));
    EXPECT_EQ(source, "EPSG:3844");
    EXPECT_EQ(target, "EPSG:4326");
    EXPECT_EQ(r->latitudine, 46.0);
    EXPECT_EQ(r->longitudine, 25.0);
    EXPECT_EQ(r->convergenta, 0.0);
}

TEST(Stereo70Locator, convergenceIsNegativeWhereGridNorthPointsEast) {
    // 0.001° of latitude and a small step east: atan2(dE, dN) from the WGS 84 radii.
    auto r = LoculDinStereo70({0, 0}, answering({27.0, 45.0}, {27.00001, 45.001}));
    ASSERT_TRUE(r.has_value());
    const double d = std::numbers::pi / 180;
    const double phi = (45.0 + 45.001) / 2 * d;
    const double w = std::sqrt(1 - 0.00669437999014 * std::sin(phi) * std::sin(phi));
    const double dN = 6335439.327292829 / (w * w * w) * (45.001 - 45.0) * d;
    const double dE = std::cos(phi) * (27.00001 - 27.0) * d * 6378137 / w;
    EXPECT_LT(r->convergenta, 0);
    EXPECT_NEAR(r->convergenta, -std::atan2(dE, dN), 1e-14);
}

TEST(Stereo70Locator, failures) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Error foreign(ErrorCode::Io, "proj-data missing", "CoordTransformer::transform(create x->y)", 42);
    struct Case {
        const char* name;
        ReprojectFn fn;
        Error expected;
    } cases[] = {
        {"no function", ReprojectFn{}, locatorError("fara reproiectare")},
        {"the function's own error is passed on",
         [&](Geometry&, std::string_view, std::string_view) -> Status { return fail(foreign); }, foreign},
        {"a third point", [](Geometry& g, std::string_view, std::string_view) -> Status {
             g = Geometry::fromLine({{25, 46}, {25, 46.1}, {25, 46.2}});
             return {};
         },
         locatorError("reproiectarea a schimbat forma celor doua puncte")},
        {"a second part", [](Geometry& g, std::string_view, std::string_view) -> Status {
             g.parts().push_back(g.parts()[0]);
             return {};
         },
         locatorError("reproiectarea a schimbat forma celor doua puncte")},
        {"a second ring", [](Geometry& g, std::string_view, std::string_view) -> Status {
             g.parts()[0].push_back(g.parts()[0][0]);
             return {};
         },
         locatorError("reproiectarea a schimbat forma celor doua puncte")},
        {"emptied", [](Geometry& g, std::string_view, std::string_view) -> Status {
             g = Geometry();
             return {};
         },
         locatorError("reproiectarea a schimbat forma celor doua puncte")},
        {"NaN", answering({nan, 46}, {25, 46.1}), locatorError("reproiectarea nu a dat un loc pe glob")},
        {"infinite latitude", answering({25, 46}, {25, std::numeric_limits<double>::infinity()}),
         locatorError("reproiectarea nu a dat un loc pe glob")},
        {"still metres", [](Geometry&, std::string_view, std::string_view) -> Status { return {}; },
         locatorError("reproiectarea nu a dat un loc pe glob")},
        {"latitude past 90", answering({25, 89.9}, {25, 90.0000001}),
         locatorError("reproiectarea nu a dat un loc pe glob")},
        {"longitude past -180", answering({-180.0000001, 46}, {25, 46.1}),
         locatorError("reproiectarea nu a dat un loc pe glob")},
        {"same latitude", answering({25, 46}, {25.001, 46}), locatorError("nordul grilei nu urca pe glob")},
        {"grid north goes south", answering({25, 46}, {25, 45.999}), locatorError("nordul grilei nu urca pe glob")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = LoculDinStereo70({500000, 500000}, c.fn);
        ASSERT_FALSE(r.has_value());
        EXPECT_EQ(r.error(), c.expected);
    }
}

TEST(Stereo70Locator, boundsOfTheGlobeAreAccepted) {
    struct Case {
        Point p0, p1;
    } cases[] = {
        {{25, 89.999}, {25, 90}},
        {{-180, -90}, {-180, -89.999}},
        {{180, 0}, {180, 0.001}},
    };
    for (const auto& c : cases) {
        auto r = LoculDinStereo70({0, 0}, answering(c.p0, c.p1));
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->latitudine, c.p0.y);
        EXPECT_EQ(r->longitudine, c.p0.x);
    }
}

TEST(Stereo70Locator, normalizeazaUnghiGivesTrueNorthInZeroToTwoPi) {
    const double pi = std::numbers::pi;
    struct Case {
        double convergenta, rotatie, expected;
    } cases[] = {
        {0, 0, pi / 2},
        {0, pi, 3 * pi / 2},
        {pi / 2, 0, 0},
        {0, -pi / 2, pi},
        {-0.01, 0.25, pi / 2 + 0.01 - 0.25},
        {0, 5 * pi, 3 * pi / 2},
        // The remainder is a hair below 0; adding 2π would round to 2π itself.
        {std::nextafter(pi / 2, 4.0), 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.convergenta << " " << c.rotatie);
        const double a = NormalizeazaUnghi(c.convergenta, c.rotatie);
        EXPECT_NEAR(a, c.expected, 1e-12);
        EXPECT_GE(a, 0);
        EXPECT_LT(a, 2 * pi);
    }
}
