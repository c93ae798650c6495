#include "acbridge/common/detail/GeoRefImpl.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "api/Host.hpp"

namespace QV::AcBridge::detail {
namespace {

using Core::Geom::Point;
constexpr double kPi = std::numbers::pi;

TEST(ParseEpsgCode, acceptsOnlyThePrefixAndDigits) {
    struct Case {
        const char* text;
        std::int32_t code;
    } cases[] = {
        {"EPSG:31700", 31700}, {"epsg:3844", 3844},   {" E P S G : 38\t44 ", 3844}, {"Epsg:0", 0},
        {"EPSG:31700a", 0},    {"EPSG:3844 (Stereo 70)", 0}, {"", 0},            {"3844", 0},
        {"EPSG:", 0},          {"EPSG:-3844", 0},     {"EPSG:99999999999", 0},   {"EPSG:2147483647", 2147483647},
    };
    for (const auto& c : cases) EXPECT_EQ(c.code, ParseEpsgCode(c.text)) << '"' << c.text << '"';
}

class GeoRefTest : public ::testing::Test {
protected:
    Host::Host host;
    std::vector<std::pair<GeoAnchor, double>> defaultsCalls;
    GeoRefImpl geo{host, [this](const GeoAnchor& a, double altitude) -> Core::Status {
                       defaultsCalls.emplace_back(a, altitude);
                       return {};
                   }};

    void setGeo(const Host::GeoLocation& g) {
        auto& p = host.project();
        ASSERT_EQ(Host::kOk, p.setSurveyPointLock(false));
        ASSERT_EQ(Host::kOk, p.setGeoLocation(g));
        ASSERT_EQ(Host::kOk, p.setSurveyPointLock(true));
    }
    Host::GeoLocation located(double e, double n, double rotation, std::string crs = "EPSG:3844") {
        Host::GeoLocation g = *host.project().geoLocation();
        g.eastings = e;
        g.northings = n;
        g.xAxisAbscissa = std::cos(rotation);
        g.xAxisOrdinate = std::sin(rotation);
        g.crsName = std::move(crs);
        return g;
    }
    Host::GeoLocation current() { return *host.project().geoLocation(); }
    void share() {
        host.teamwork().setShared(true);
        host.teamwork().setServerReachable(true);
        host.teamwork().addMember(2, "Ioana Pop");
    }
};

void expectNear(Point want, Point got) {
    EXPECT_NEAR(want.x, got.x, 1e-9);
    EXPECT_NEAR(want.y, got.y, 1e-9);
}

TEST_F(GeoRefTest, conversionsBeforeRefreshAreIdentity) {
    expectNear({12.5, -3}, geo.worldToModel({12.5, -3}));
    expectNear({12.5, -3}, geo.modelToWorld({12.5, -3}));
    EXPECT_EQ(GeoAnchor{}, geo.cached());
}

TEST_F(GeoRefTest, refreshCachesTheAnchorAndConversionsAreInverse) {
    setGeo(located(500000, 400000, kPi / 2, "EPSG:31700"));
    ASSERT_TRUE(geo.refresh());
    EXPECT_EQ(31700, geo.cached().epsg);
    expectNear({500000, 400001}, geo.modelToWorld({1, 0}));
    expectNear({1, 0}, geo.worldToModel({500000, 400001}));
    const Point p{123.25, -77.5};
    expectNear(p, geo.worldToModel(geo.modelToWorld(p)));
    ASSERT_EQ(1u, defaultsCalls.size());
    EXPECT_EQ(500000, defaultsCalls[0].first.east);
}

TEST_F(GeoRefTest, refreshNearTheOriginLeavesDimensionDefaultsAlone) {
    setGeo(located(0.5, -1, 0, ""));
    ASSERT_TRUE(geo.refresh());
    EXPECT_EQ(0.5, geo.cached().east);
    EXPECT_EQ(0, geo.cached().epsg);  // an empty name carries EPSG 0, not 3844
    EXPECT_TRUE(defaultsCalls.empty());
}

// The misplaced-data fault: a failed read must not move the anchor to (0, 0) in silence.
TEST_F(GeoRefTest, failedRefreshKeepsTheLastGoodAnchorAndReports) {
    setGeo(located(500000, 400000, 0.1));
    ASSERT_TRUE(geo.refresh());
    const GeoAnchor good = geo.cached();
    host.test().failNth("project.geoLocation", 1, Host::kErrGeneral);
    auto r = geo.refresh();
    ASSERT_FALSE(r);
    EXPECT_EQ("GeoRefImpl::anchor/Get", r.error().where);
    EXPECT_EQ(Host::kErrGeneral, r.error().nativeCode.value_or(0));
    EXPECT_EQ(good, geo.cached());
    expectNear({500000, 400000}, geo.modelToWorld({0, 0}));
}

TEST_F(GeoRefTest, setProjectAltitudeKeepsOrWrites) {
    struct Case {
        double existing;
        double requested;
        bool keep;
        double answer;
        bool writes;
    } cases[] = {
        {85, 120, true, 85, false},
        {0, 120, true, 120, true},
        {NAN, 120, true, NAN, false},
        {85, 120, false, 120, true},
        {120, 120, false, 120, false},
    };
    for (const auto& c : cases) {
        auto g = current();
        g.altitude = c.existing;
        setGeo(g);
        host.test().clearCalls();
        auto r = geo.setProjectAltitude(c.requested, c.keep);
        ASSERT_TRUE(r) << c.existing;
        if (std::isnan(c.answer))
            EXPECT_TRUE(std::isnan(*r));
        else
            EXPECT_EQ(c.answer, *r);
        EXPECT_EQ(c.writes ? 1u : 0u, host.test().count("project.setGeoLocation")) << c.existing;
        if (c.writes) {
            EXPECT_EQ(c.requested, current().altitude);
            EXPECT_TRUE(current().surveyPointLocked);
        }
    }
}

TEST_F(GeoRefTest, writeGeoReferenceFillsTheRecordAndTheCache) {
    // Longitude grows with easting, latitude with northing: grid north is true north here.
    geo.setTransformer([](Core::Geom::Geometry& g, std::string_view, std::string_view) -> Core::Status {
        for (auto& part : g.parts())
            for (auto& ring : part)
                for (auto& p : ring) p = Point{25 + (p.x - 500000) * 1e-5, 46 + (p.y - 500000) * 1e-5};
        return {};
    });
    GeoAnchor a{510000, 520000, 0.25, "Stereo 70", 3844};
    ASSERT_TRUE(geo.writeGeoReference(a));
    const auto g = current();
    EXPECT_EQ("EPSG:3844", g.crsName);
    EXPECT_EQ(510000, g.eastings);
    EXPECT_EQ(520000, g.northings);
    EXPECT_NEAR(std::cos(0.25), g.xAxisAbscissa, 1e-15);
    EXPECT_NEAR(std::sin(0.25), g.xAxisOrdinate, 1e-15);
    EXPECT_EQ("Dealul Piscului 1970", g.geodeticDatum);
    EXPECT_EQ("Stereo70", g.mapProjection);
    EXPECT_NEAR(25.1, g.longitude, 1e-9);
    EXPECT_NEAR(46.2, g.latitude, 1e-9);
    EXPECT_NEAR(kPi / 2 - 0.25, g.north, 1e-9);
    EXPECT_TRUE(g.surveyPointLocked);
    EXPECT_EQ(a, geo.cached());
    EXPECT_EQ(1u, defaultsCalls.size());
    auto read = geo.anchor();
    ASSERT_TRUE(read);
    EXPECT_NEAR(0.25, read->rotation, 1e-12);
    EXPECT_EQ("Stereo 70", read->crsText);
}

TEST_F(GeoRefTest, writeGeoReferenceTouchesGeographyOnlyForStereo70WithTransformer) {
    auto before = current();
    before.geodeticDatum = "keep";
    before.mapProjection = "keep";
    before.latitude = 1;
    before.longitude = 2;
    before.north = 3;
    setGeo(before);
    ASSERT_TRUE(geo.writeGeoReference({1000, 2000, 0, "", 31700}));
    auto g = current();
    EXPECT_EQ("EPSG:31700", g.crsName);
    EXPECT_EQ("keep", g.geodeticDatum);
    EXPECT_EQ(1, g.latitude);
    ASSERT_TRUE(geo.writeGeoReference({1000, 2000, 0, "", 3844}));  // no transformer installed
    g = current();
    EXPECT_EQ("Dealul Piscului 1970", g.geodeticDatum);
    EXPECT_EQ(1, g.latitude);
    EXPECT_EQ(2, g.longitude);
    EXPECT_EQ(3, g.north);
}

TEST_F(GeoRefTest, writeFailuresNameTheirStep) {
    struct Case {
        const char* op;
        int nth;
        const char* where;
        bool cacheMoves;
    } cases[] = {
        {"project.geoLocation", 1, "GeoRefImpl::writeGeoReference/Get", false},
        {"project.setSurveyPointLock", 1, "GeoRefImpl::writeGeoReference/Unlock", false},
        {"project.setGeoLocation", 1, "GeoRefImpl::writeGeoReference/Set", false},
    };
    for (const auto& c : cases) {
        host.test().failNth(c.op, c.nth, Host::kErrRefused);
        auto r = geo.writeGeoReference({7000, 8000, 0, "", 3844});
        host.test().clearFaults();
        ASSERT_FALSE(r) << c.op;
        EXPECT_EQ(c.where, r.error().where) << c.op;
        EXPECT_EQ(Host::kErrRefused, r.error().nativeCode.value_or(0)) << c.op;
        EXPECT_EQ(GeoAnchor{}, geo.cached()) << c.op;
        EXPECT_TRUE(current().surveyPointLocked) << c.op;
    }
}

TEST_F(GeoRefTest, relockIsRetriedOnceThenReported) {
    // Unlock succeeds; the first re-lock fails and the retry succeeds.
    host.test().failNth("project.setSurveyPointLock", 2, Host::kErrRefused);
    ASSERT_TRUE(geo.writeGeoReference({7000, 8000, 0, "", 3844}));
    host.test().clearFaults();
    // Both re-locks fail: success of the write is kept in the cache, the error says so.
    // Both faults count the unlock; the second then answers the call after the first fault's.
    host.test().failNth("project.setSurveyPointLock", 2, Host::kErrRefused);
    host.test().failNth("project.setSurveyPointLock", 2, Host::kErrGeneral);
    auto r = geo.writeGeoReference({9000, 8000, 0, "", 3844});
    host.test().clearFaults();
    ASSERT_FALSE(r);
    EXPECT_EQ(Core::ErrorCode::HostApi, r.error().code);
    EXPECT_EQ("GeoRefImpl::writeGeoReference/Lock", r.error().where);
    EXPECT_EQ(Host::kErrGeneral, r.error().nativeCode.value_or(0));
    EXPECT_EQ(9000, geo.cached().east);
    EXPECT_EQ(9000, current().eastings);
}

TEST_F(GeoRefTest, teamworkOfflineFailsBeforeAnyRead) {
    share();
    host.teamwork().setServerReachable(false);
    host.test().clearCalls();
    auto w = geo.writeGeoReference({1, 2, 0, "", 3844});
    auto s = geo.setProjectAltitude(10, false);
    ASSERT_FALSE(w);
    ASSERT_FALSE(s);
    EXPECT_EQ(Core::ErrorCode::TeamworkOffline, w.error().code);
    EXPECT_EQ("Teamwork server unreachable", w.error().message);
    EXPECT_EQ("GeoRefImpl::writeGeoReference/Reserve", w.error().where);
    EXPECT_EQ("GeoRefImpl::setProjectAltitude/Reserve", s.error().where);
    EXPECT_EQ(0u, host.test().count("project.geoLocation"));
}

TEST_F(GeoRefTest, reservationTakenByAWriteIsGivenBackAfterASendEvenOnFailure) {
    share();
    host.test().failNth("project.setGeoLocation", 1, Host::kErrRefused);
    auto r = geo.writeGeoReference({1, 2, 0, "", 3844});
    ASSERT_FALSE(r);
    EXPECT_EQ(1u, host.teamwork().sendCount());
    EXPECT_FALSE(host.teamwork().holdsSet("GeoLocation"));
    ASSERT_TRUE(geo.setProjectAltitude(55, false));
    EXPECT_EQ(2u, host.teamwork().sendCount());
    EXPECT_FALSE(host.teamwork().holdsSet("GeoLocation"));
    EXPECT_EQ(55, current().altitude);
}

TEST_F(GeoRefTest, reservationHeldAlreadyIsKept) {
    share();
    auto& tw = host.teamwork();
    const auto set = tw.lockableSet("GeoLocation");
    ASSERT_EQ(Host::kOk, tw.reserveSet(set, nullptr));
    ASSERT_TRUE(geo.setProjectAltitude(55, false));
    EXPECT_TRUE(tw.holdsSet("GeoLocation"));
    EXPECT_EQ(0u, tw.sendCount());
}

TEST_F(GeoRefTest, reservationRefusedWhenAnotherMemberHoldsIt) {
    share();
    host.teamwork().holdSet("GeoLocation", {2});
    auto r = geo.setProjectAltitude(55, false);
    ASSERT_FALSE(r);
    EXPECT_EQ("GeoRefImpl::setProjectAltitude/Reserve", r.error().where);
    EXPECT_TRUE(r.error().nativeCode.has_value());
}

}  // namespace
}  // namespace QV::AcBridge::detail
