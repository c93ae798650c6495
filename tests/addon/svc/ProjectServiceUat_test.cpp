// The administrative unit's boundary entered by hand: checks, the stored anchor, the provisional
// geo-reference and the provenance kept in the project record.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "ProjectServiceFixture.hpp"
#include "addon/svc/ProjectService.hpp"
#include "addon/svc/UatAnchorStore.hpp"

namespace QV::Addon::Svc {
namespace {

using Core::ErrorCode;
using Core::Geom::Geometry;
using Core::Geom::Kind;
using TestHelpers::Bytes;
using TestHelpers::ProjectServiceTest;

constexpr std::string_view kUat = "Quorvia.UatAnchor";
constexpr std::string_view kProject = "Quorvia.Project";

Geometry box(double x0, double y0, double x1, double y1) {
    return Geometry::fromRings({{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}}});
}

// Sibiu-sized: its box middle is (450050, 350040).
const Geometry kBoundary = box(400010, 300020, 500090, 400060);

TEST_F(ProjectServiceTest, provisionRefusesBadInputBeforeWritingAnything) {
    const Geometry line = Geometry::fromLine({{0, 0}, {1, 1}});
    const Geometry point = Geometry::fromPoint({1, 1});
    Geometry multiPoint = point;
    multiPoint.setKind(Kind::MultiPoint);
    Geometry multiLine = line;
    multiLine.setKind(Kind::MultiLineString);
    Geometry unknown = kBoundary;
    unknown.setKind(static_cast<Kind>(9));
    struct Case {
        Geometry boundary;
        const char* siruta;
        const char* fetchDate;
        const char* message;
    } cases[] = {
        {Geometry(Kind::Polygon, {}), "40198", "2026-01-05", "UAT boundary is empty"},
        {Geometry(Kind::Point, {}), "", "", "UAT boundary is empty"},
        {point, "40198", "2026-01-05", "UAT boundary must be a Polygon/MultiPolygon, not Point"},
        {line, "40198", "2026-01-05", "UAT boundary must be a Polygon/MultiPolygon, not LineString"},
        {multiPoint, "40198", "2026-01-05", "UAT boundary must be a Polygon/MultiPolygon, not MultiPoint"},
        {multiLine, "40198", "2026-01-05", "UAT boundary must be a Polygon/MultiPolygon, not MultiLineString"},
        {unknown, "40198", "2026-01-05", "UAT boundary must be a Polygon/MultiPolygon, not Unknown"},
        {kBoundary, " \t\r\n", "2026-01-05", "UAT SIRUTA is required"},
        {kBoundary, " 123x ", "2026-01-05", "UAT SIRUTA must be numeric: 123x"},
        {kBoundary, "40 198", "", "UAT SIRUTA must be numeric: 40 198"},
        {kBoundary, "-40198", "2026-01-05", "UAT SIRUTA must be numeric: -40198"},
        {kBoundary, "40198", " \n", "UAT fetch date is required"},
    };
    for (const auto& c : cases) {
        host.test().clearCalls();
        auto r = service.provisionUatAnchorManual(c.boundary, c.siruta, "ANCPI", c.fetchDate);
        ASSERT_FALSE(r) << c.message;
        EXPECT_EQ(ErrorCode::Parse, r.error().code) << c.message;
        EXPECT_EQ(c.message, r.error().message);
        EXPECT_EQ("ProjectService::provisionUatAnchorManual", r.error().where) << c.message;
        EXPECT_EQ(0u, host.test().count("addOnObjects.createUnique")) << c.message;
        EXPECT_TRUE(geo.writes.empty()) << c.message;
    }
}

TEST_F(ProjectServiceTest, provisionStoresTrimmedAnchorAndItsProvenance) {
    struct Case {
        const char* detail;
        const char* provenance;
    } cases[] = {
        {"", "manual"},
        {" \t \r\n", "manual"},
        {"  ANCPI 2025\n", "manual:ANCPI 2025"},
    };
    ASSERT_TRUE(service.configureRulepack({.rulepackId = "pug-ro"}));
    for (const auto& c : cases) {
        ASSERT_TRUE(service.provisionUatAnchorManual(kBoundary, " 40198\n", c.detail, "\t2026-01-05 ")) << c.detail;
        auto anchor = service.uatAnchor();
        ASSERT_TRUE(anchor && *anchor) << c.detail;
        EXPECT_EQ("40198", (*anchor)->siruta);
        EXPECT_EQ("2026-01-05", (*anchor)->fetchDate);
        EXPECT_EQ(c.provenance, (*anchor)->provenance);
        EXPECT_EQ(kBoundary, (*anchor)->geometry);
        auto pins = service.loadPins();
        ASSERT_TRUE(pins);
        EXPECT_EQ(c.provenance, pins->uatAnchorProvenance);
        EXPECT_EQ("pug-ro", pins->rulepackId);  // the rest of the record stays
    }
}

TEST_F(ProjectServiceTest, provisionPlacesAnUnreferencedProjectAtTheUnitsMiddle) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    Geometry withNan = kBoundary;
    withNan.parts()[0][0][2].y = nan;
    Geometry withInf = kBoundary;
    withInf.parts()[0][0][1].x = inf;
    Geometry ringless(Kind::Polygon, {Core::Geom::Part{}});
    const Geometry twoPlots =
        Geometry::collect(Kind::MultiPolygon, {box(-500, -500, -400, -400), box(-250, -300, -150, -200)});
    struct Case {
        const char* what;
        double east, north;  // the survey point before
        Geometry boundary;
        bool writes;
        double newEast, newNorth;
    } cases[] = {
        {"near the origin", 0.5, -0.7, kBoundary, true, 450100, 350000},
        {"at one metre", 1, -1, kBoundary, true, 450100, 350000},
        {"already placed", 450000, 350000, kBoundary, false, 0, 0},
        {"placed on one axis", 0, 2, kBoundary, false, 0, 0},
        // Middle (-325, -350): halves round away from zero.
        {"negative halves", 0, 0, twoPlots, true, -300, -400},
        {"huge but finite", 0, 0, box(-1.5e308, 1e308, 1.7e308, 1.7e308), true, 1e307, 1.35e308},
        {"a NaN vertex", 0, 0, withNan, false, 0, 0},
        {"an infinite vertex", 0, 0, withInf, false, 0, 0},
        {"no vertex", 0, 0, ringless, false, 0, 0},
    };
    for (const auto& c : cases) {
        setSurveyPoint(c.east, c.north);
        geo.writes.clear();
        ASSERT_TRUE(service.provisionUatAnchorManual(c.boundary, "40198", "", "2026-01-05")) << c.what;
        ASSERT_EQ(c.writes ? 1u : 0u, geo.writes.size()) << c.what;
        const auto now = location();
        if (!c.writes) {
            EXPECT_EQ(c.east, now.eastings) << c.what;
            EXPECT_EQ(c.north, now.northings) << c.what;
            continue;
        }
        EXPECT_DOUBLE_EQ(c.newEast, now.eastings) << c.what;
        EXPECT_DOUBLE_EQ(c.newNorth, now.northings) << c.what;
        EXPECT_EQ("EPSG:3844", now.crsName) << c.what;
        EXPECT_EQ(AcBridge::GeoAnchor({now.eastings, now.northings, 0, "uat:mint", 3844}), geo.writes[0]) << c.what;
        EXPECT_EQ("uat:mint", hostGeo.cached().crsText) << c.what;
    }
}

TEST_F(ProjectServiceTest, provisionWithUnreadableGeoReferenceStillPlacesTheProject) {
    host.test().failNth("project.geoLocation", 1, Host::kErrGeneral);
    ASSERT_TRUE(service.provisionUatAnchorManual(kBoundary, "40198", "", "2026-01-05"));
    EXPECT_EQ(450100, location().eastings);
}

TEST_F(ProjectServiceTest, provisionStopsOnTeamworkRefusalOfTheGeoReference) {
    struct Case {
        ErrorCode code;
        bool answered;
    } cases[] = {
        {ErrorCode::TeamworkForbidden, true}, {ErrorCode::TeamworkLocked, true}, {ErrorCode::TeamworkOffline, true},
        {ErrorCode::HostApi, false},          {ErrorCode::State, false},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(service.savePins({}));
        geo.nextWriteFails = Core::Error(c.code, "refused", "GeoRefImpl::writeGeoReference/Set");
        const std::string detail = "case " + std::to_string(static_cast<int>(c.code));
        auto r = service.provisionUatAnchorManual(kBoundary, "40198", detail, "2026-01-05");
        ASSERT_EQ(c.answered, !r) << detail;
        if (!r) {
            EXPECT_EQ(c.code, r.error().code) << detail;
        }
        // The anchor is written either way; the pins only when the run went on.
        EXPECT_EQ("manual:" + detail, (*service.uatAnchor())->provenance);
        EXPECT_EQ(c.answered ? "" : "manual:" + detail, service.loadPins()->uatAnchorProvenance);
    }
}

TEST_F(ProjectServiceTest, provisionWithoutTheRightToGeoReferenceKeepsTheAnchor) {
    share();
    host.teamwork().setReserveRight("GeoLocation", false);
    auto r = service.provisionUatAnchorManual(kBoundary, "40198", "", "2026-01-05");
    ASSERT_FALSE(r);
    EXPECT_EQ(ErrorCode::TeamworkForbidden, r.error().code);
    EXPECT_TRUE(exists(kUat));
    EXPECT_FALSE(exists(kProject));
    EXPECT_EQ(0, location().eastings);
}

TEST_F(ProjectServiceTest, provisionStopsWhenTheAnchorObjectIsHeldByAColleague) {
    share();
    ASSERT_TRUE(writeUatAnchor(objects, {box(0, 0, 10, 10), "1", "manual", "2020-01-01"}));
    heldByColleague(kUat);
    const Bytes before = stored(kUat);
    auto r = service.provisionUatAnchorManual(kBoundary, "40198", "", "2026-01-05");
    ASSERT_FALSE(r);
    EXPECT_EQ(ErrorCode::TeamworkLocked, r.error().code);
    EXPECT_EQ("Ioana Pop", r.error().subiect);
    EXPECT_EQ(before, stored(kUat));
    EXPECT_TRUE(geo.writes.empty());
    EXPECT_FALSE(exists(kProject));
}

TEST_F(ProjectServiceTest, provisionReportsAnUnreadableProjectRecordAfterTheAnchor) {
    put(kProject, Bytes{0x01});
    auto r = service.provisionUatAnchorManual(kBoundary, "40198", "", "2026-01-05");
    ASSERT_FALSE(r);
    EXPECT_EQ("ProjectService::loadPins", r.error().where);
    EXPECT_TRUE(exists(kUat));
    EXPECT_EQ(Bytes{0x01}, stored(kProject));
}

TEST_F(ProjectServiceTest, uatAnchorIsNullMissingOrAnError) {
    auto none = service.uatAnchor();
    ASSERT_TRUE(none);
    EXPECT_EQ(nullptr, *none);
    put(kUat, Bytes{0xA1, 0x64, 'g', 'e', 'o', 'm', 0x80});  // geom: []
    auto bad = service.uatAnchor();
    ASSERT_FALSE(bad);
    EXPECT_EQ(ErrorCode::Parse, bad.error().code);
}

}  // namespace
}  // namespace QV::Addon::Svc
