// The parcel inventory on the stand-in host: a parcel placed from cs2cs-made Stereo 70
// coordinates (Beba Veche, far west, eastings near 138,600 m) is inventoried and its area and
// perimeter agree with shapely; a plan still in model coordinates is refused before anything is
// drawn; a parcel of 313 corners gets only the note.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>

#include "acbridge/common/AcHostImpl.hpp"
#include "acbridge/common/ElementStoreImpl.hpp"
#include "acbridge/common/detail/GeoRefImpl.hpp"
#include "acbridge/properties/detail/PropertyWriterImpl.hpp"
#include "addon/validation/InventarService.hpp"
#include "api/Host.hpp"
#include "core/Limba.hpp"
#include "import/CoordTransformer.hpp"
#include "support/CrossCheck.hpp"
#include "support/TestSupport.hpp"

namespace QV::Test::Inventar {
namespace {

using Addon::Svc::InventarService;
using Core::Geom::Geometry;
using Core::Geom::Point;

class InventarServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        host.test().makeThisThreadMain();
        ASSERT_TRUE(acHost.runUndoable("setup", [&] { return props.setupClassification(); }));
        Limba::Seteaza(Limba::kEngleza);
        geo.setTransformer([t = transformer](Geometry& g, std::string_view s, std::string_view d) { return t->transform(g, s, d); });
    }
    void TearDown() override { Limba::Seteaza(Limba::kRomana); }

    void placeSurveyPoint(double east, double north) {
        auto& p = host.project();
        Host::GeoLocation g = *p.geoLocation();
        g.eastings = east;
        g.northings = north;
        ASSERT_EQ(Host::kOk, p.setSurveyPointLock(false));
        ASSERT_EQ(Host::kOk, p.setGeoLocation(g));
        ASSERT_EQ(Host::kOk, p.setSurveyPointLock(true));
    }

    // A parcel drawn in model coordinates and selected alone.
    AcBridge::AcGuid parcel(const Core::Geom::Ring& ring, Core::Model::AttributeMap attrs = {}) {
        AcBridge::ElementSpec spec;
        spec.schemaLayer = "parcele";
        spec.geometry = Geometry::fromRings({ring});
        if (!attrs.empty()) {  // a planning feature's attributes travel in its identity
            Core::UserData identity;
            identity.featureUuid = Core::Uuid::random();
            identity.schemaLayerId = "parcele";
            identity.generation = 1;
            identity.attributes = attrs;
            spec.userData = identity;
        }
        spec.attributes = std::move(attrs);
        AcBridge::AcGuid made{};
        EXPECT_TRUE(acHost.runUndoable("parcel", [&]() -> Core::Status {
            auto r = elements.create(spec);
            if (!r) return std::unexpected(r.error());
            made = *r;
            return {};
        }));
        select({made});
        return made;
    }
    void select(const std::vector<AcBridge::AcGuid>& guids) {
        EXPECT_EQ(Host::kOk, host.selection().clear());
        std::vector<Host::Guid> g;
        for (const auto& a : guids) g.push_back(Host::Guid{a.bytes});
        EXPECT_EQ(Host::kOk, host.selection().add(g));
    }
    std::size_t drawn() { return host.elements().list().value().size(); }

    TempDir data;
    ScopedEnv root{"QV_DATA_ROOT", data.path().string()};
    Host::Host host;
    AcBridge::detail::ElementStoreImpl elements{host};
    AcBridge::detail::AcHostImpl acHost{host};
    AcBridge::detail::GeoRefImpl geo{host};
    AcBridge::detail::PropertyWriterImpl props{host};
    std::shared_ptr<Core::Geom::CoordTransformer> transformer = std::make_shared<Core::Geom::CoordTransformer>();
    InventarService service{acHost, elements, geo, props};
};

// Latitude and longitude to Stereo 70 by cs2cs: {east, north}.
std::vector<Point> stereo70ByCs2cs(const std::vector<std::pair<double, double>>& latLon, const std::filesystem::path& dir) {
    std::string input;
    for (const auto& [lat, lon] : latLon) input += std::to_string(lat) + " " + std::to_string(lon) + "\n";
    writeFile(dir / "in.txt", input);
    std::string out;
    EXPECT_EQ(0, runCommand("cs2cs -d 4 EPSG:4326 EPSG:3844 < '" + (dir / "in.txt").string() + "'", &out)) << out;
    std::vector<Point> points;
    std::istringstream lines(out);
    double north = 0, east = 0, z = 0;
    while (lines >> north >> east >> z) points.push_back({east, north});
    return points;
}

TEST_F(InventarServiceTest, aParcelInTheFarWestIsInventoriedAndAgreesWithShapely) {
    QV_NEEDS(missingProgram("cs2cs"));
    // Four corners of a parcel near Beba Veche, about 40 m by 30 m.
    const auto corners = stereo70ByCs2cs({{46.1300, 20.3200}, {46.1300, 20.3205}, {46.1303, 20.3205}, {46.1303, 20.3200}}, data.path());
    ASSERT_EQ(corners.size(), 4u);
    ASSERT_LT(corners[0].x, 200000.0);  // the easting that a fixed 200 km floor refused
    placeSurveyPoint(corners[0].x, corners[0].y);
    geo.refresh();
    Core::Geom::Ring ring;
    for (const auto& c : corners) ring.push_back(geo.worldToModel(c));
    ring.push_back(ring.front());
    const auto id = parcel(ring, [] {
        Core::Model::AttributeMap a;
        a.set("cadastralRef", std::string("RO 50123"));
        a.set("arie_mp", std::int64_t{1200});
        return a;
    }());
    const std::size_t before = drawn();

    auto r = service.pentruSelectie();
    ASSERT_TRUE(r) << r.error().message;
    EXPECT_EQ(r->puncte, 4u);
    EXPECT_EQ(r->refCadastrala, "RO 50123");
    EXPECT_EQ(r->suprafataRegistruMp, 1200.0);
    EXPECT_EQ(r->numeFisier, "inventar-coordonate-RO50123.csv");
    EXPECT_TRUE(r->tabelDesenat);
    EXPECT_EQ(r->capacitateTabel, 312u);
    EXPECT_EQ(r->proprietati, 3u);
    EXPECT_TRUE(r->grupat);
    EXPECT_EQ(drawn() - before, r->elementeDesenate);
    (void)id;

    // shapely measures the corners cs2cs made, and those the CSV holds (X north, Y east,
    // rounded to centimetres).
    QV_NEEDS(missingPython("shapely"));
    std::string exact;
    for (const auto& c : corners) exact += std::to_string(c.x) + " " + std::to_string(c.y) + "\n";
    writeFile(data.path() / "corners.txt", exact);
    writeFile(data.path() / "inventar.csv", r->csv);
    writeFile(data.path() / "check.py", R"PY(
import sys
from shapely.geometry import Polygon
exact = Polygon([tuple(map(float, l.split())) for l in open(sys.argv[1]).read().splitlines()])
pts = []
for line in open(sys.argv[2]).read().splitlines()[1:]:
    parts = line.split(";")
    if len(parts) == 4 and parts[0].isdigit():
        pts.append((float(parts[2]), float(parts[1])))
listed = Polygon(pts)
print("%.9f %.9f %.9f %.9f" % (exact.area, exact.length, listed.area, listed.length))
)PY");
    std::string out;
    ASSERT_EQ(0, runCommand(systemPython() + " '" + (data.path() / "check.py").string() + "' '" +
                                (data.path() / "corners.txt").string() + "' '" + (data.path() / "inventar.csv").string() + "'",
                            &out))
        << out;
    double area = 0, length = 0, listedArea = 0, listedLength = 0;
    std::istringstream(out) >> area >> length >> listedArea >> listedLength;
    EXPECT_GT(area, 1000.0);
    // Shoelace sums of products near 7e10 keep about five decimals of a square metre.
    EXPECT_NEAR(r->suprafataMp, area, 1e-4);
    EXPECT_NEAR(r->perimetruM, length, 1e-6);
    // Half a centimetre on every coordinate moves the area by at most half a centimetre along
    // the whole outline.
    EXPECT_NEAR(r->suprafataMp, listedArea, 0.01 * length) << r->csv;
    EXPECT_NEAR(r->perimetruM, listedLength, 0.04) << r->csv;
}

TEST_F(InventarServiceTest, refusalsComeBeforeAnythingIsDrawn) {
    struct Case {
        const char* name;
        int selected;  // parcels selected
        Core::Geom::Ring ring;
        Core::ErrorCode code;
        const char* message;
    };
    const Core::Geom::Ring model = {{10, 10}, {50, 10}, {50, 40}, {10, 40}, {10, 10}};
    const Case cases[] = {
        {"nothingSelected", 0, model, Core::ErrorCode::NotFound, "Select the parcel in the plan, then run the command."},
        {"twoSelected", 2, model, Core::ErrorCode::Invalid, "Select a SINGLE parcel; the inventory is for that one parcel."},
        // No survey point: model coordinates taken for Stereo 70 lie far outside Romania.
        {"modelCoordinates", 1, model, Core::ErrorCode::Invalid,
         "The plan is not placed in Stereo 70. First bring a parcel (Quorvia > Bring the parcel...), so the plan gets "
         "its position, then try again."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<AcBridge::AcGuid> made;
        for (int i = 0; i < std::max(c.selected, 1); ++i) made.push_back(parcel(c.ring));
        select(std::vector<AcBridge::AcGuid>(made.begin(), made.begin() + c.selected));
        const std::size_t before = drawn();
        auto r = service.pentruSelectie();
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(), Core::Error(c.code, c.message, "InventarService"));
        EXPECT_EQ(drawn(), before);
    }
}

TEST_F(InventarServiceTest, theAreaWhereStereo70IsDefinedIsPROJs) {
    const auto reproject = [t = transformer](Geometry& g, std::string_view s, std::string_view d) { return t->transform(g, s, d); };
    struct Case {
        const char* name;
        Point point;  // east, north
        bool inside;
    };
    const Case cases[] = {
        {"bebaVeche", {138643.408, 525115.172}, true},
        {"bucharest", {588000, 326000}, true},
        {"exactly200km", {200000, 500000}, true},
        {"modelOrigin", {0, 0}, false},
        {"smallModelNumbers", {25.5, 140.0}, false},
        {"farNorth", {500000, 1500000}, false},
        {"notANumber", {std::nan(""), 500000}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.inside, Addon::Svc::InAriaStereo70(c.point, reproject));
    }
}

TEST_F(InventarServiceTest, aParcelOf313CornersGetsOnlyTheNote) {
    placeSurveyPoint(588000, 326000);
    geo.refresh();
    Core::Geom::Ring ring;
    for (int i = 0; i < 313; ++i) {
        const double a = -2 * std::numbers::pi * i / 313;
        ring.push_back({100 * std::cos(a), 100 * std::sin(a)});
    }
    ring.push_back(ring.front());
    parcel(ring);
    auto r = service.pentruSelectie();
    ASSERT_TRUE(r) << r.error().message;
    EXPECT_EQ(r->puncte, 313u);
    EXPECT_FALSE(r->tabelDesenat);
    EXPECT_EQ(r->capacitateTabel, 312u);
    EXPECT_EQ(r->elementeDesenate, 1u);
    EXPECT_FALSE(r->grupat);
    EXPECT_EQ(std::count(r->csv.begin(), r->csv.end(), '\n'), 313 + 3) << r->csv.substr(0, 200);
}

}  // namespace
}  // namespace QV::Test::Inventar
