#include "ExecTestSupport.hpp"

#include <cstring>
#include <limits>
#include <optional>
#include <set>
#include <sstream>

#include "rules/exec/GeometrySupport.hpp"

namespace QV::Rules::ExecTest {
namespace {

TEST(SpatialExecutors, rule33ChecksFeaturesWithinTheWidenedContainer) {
    Store s;
    s.add("Plan", json::object(), rect(0, 0, 100, 100));
    s.add("Plan2", json::object(), rect(100, 0, 100, 100));
    const auto inside = s.add("Zone", json::object(), rect(10, 10, 20, 20));
    const auto edge = s.add("Zone", json::object(), rect(190, 10, 15, 20));  // 5 m out: within the 10 m
    const auto out = s.add("Zone", json::object(), rect(215, 10, 20, 20));
    const auto other = s.add("Zone2", json::object(), rect(-40, -40, 10, 10));
    s.add("Zone", json::object());
    Inputs in;
    auto o = run(&s, in, 33, "Zone", "Plan, Plan2");
    EXPECT_EQ(statusText(o.status) + "|" + o.message, "Fail|1 feature(s) outside the container: Zone:" + out);
    EXPECT_EQ(o.featureUuids, std::vector<std::string>{out});
    EXPECT_EQ(run(&s, in, 33, "Zone", "-").message, "empty or missing container layer(s): ");
    EXPECT_EQ(run(&s, in, 33, "Zone", "Nope,Nope2").message, "empty or missing container layer(s): Nope,Nope2");
    // The kit line swaps the roles: the formula's layer contains, the listed layers are checked.
    in.pins["validatorLine"] = "kit";
    o = run(&s, in, 33, "Plan", "Zone2, Zone");
    EXPECT_EQ(o.message, "3 feature(s) outside the container: Zone2:" + other + "; Zone:" + edge + "; Zone:" + out);
    EXPECT_EQ(run(&s, in, 33, "Plan", "-").status, OutcomeStatus::Pass);
    EXPECT_EQ(run(nullptr, in, 33, "Plan", "-").message, "store read failed (Plan): snapshot not open");
    (void)inside;
}

TEST(SpatialExecutors, rule34ComparesLayerAreasWithThePlanAsShapelyMeasuresThem) {
    Store s;
    s.add("Plan", json::object(), rect(0, 0, 25, 40));  // 1000 m²
    s.add("A", json::object(), rect(0, 0, 24, 40));     // 960
    s.add("B", json::object(), rect(0, 0, 25, 30));     // 750
    s.add("B", json::object(), rect(0, 30, 20, 10));    // + 200 = 950
    s.add("B", json::object());
    Inputs in;
    EXPECT_EQ(run(&s, in, 34, "Plan", "A").status, OutcomeStatus::Pass);
    EXPECT_EQ(run(&s, in, 34, "Plan", "-").status, OutcomeStatus::Pass);
    const auto o = run(&s, in, 34, "Plan", "A, B, Empty");
    EXPECT_EQ(o.message,
              "Plan area 1000.000000 is not covered by: B area 950.000000 differs by 50.000000 m2; Empty area 0.000000 "
              "differs by 1000.000000 m2");
    EXPECT_TRUE(o.featureUuids.empty());

    QV_NEEDS(QV::Test::missingPython("shapely"));
    for (const std::string& layer : {std::string("Plan"), std::string("B")}) {
        std::istringstream lines(shapelyMeasures(s.working().databasePath(), layer));
        std::string uuid, area, length;
        int valid = 0;
        double sum = 0;
        while (lines >> uuid >> valid >> area >> length) sum += std::stod(area);
        const std::string shown = layer == "Plan" ? "Plan area " : "B area ";
        const auto at = o.message.find(shown);
        ASSERT_NE(at, std::string::npos);
        EXPECT_NEAR(std::stod(o.message.substr(at + shown.size())), sum, 1e-6) << layer;
    }
}

TEST(SpatialExecutors, rule35FindsOverlapsOfShrunkFeaturesAsShapelyDoes) {
    Store s;
    const auto a = s.add("Z", json::object(), rect(0, 0, 10, 10));
    const auto b = s.add("Z", json::object(), rect(10, 0, 10, 10));     // shares an edge with a
    const auto c = s.add("Z", json::object(), rect(19.95, 0, 10, 10));  // overlaps b by 0.05 m
    const auto d = s.add("Z", json::object(), rect(5, 5, 10, 10));      // overlaps a and b by metres
    const auto thin = s.add("Z", json::object(), rect(0, 2, 30, 0.15));  // shrinks to nothing
    const auto bowtie = s.add("Z", json::object(),
                              Core::Geom::Geometry::fromRings({{{40, 0}, {50, 10}, {50, 0}, {40, 10}, {40, 0}}}));
    std::vector<QV::Store::ShrunkCacheWrite> writes;
    Inputs in;
    in.shrunkWrites = &writes;
    const auto o = run(&s, in, 35, "Z", nullptr);
    EXPECT_EQ(o.status, OutcomeStatus::Fail);
    EXPECT_EQ(o.message, "2 overlapping pair(s): " + a + "^" + d + "; " + b + "^" + d);
    EXPECT_EQ(o.featureUuids, (std::vector<std::string>{a, d, b}));
    ASSERT_EQ(writes.size(), 6u);  // every feature recorded, the collapsed one without geometry
    const auto params = Exec::Data::shrinkParamsFrom(in.pins);
    EXPECT_EQ(params.key, "b0|0.1|30|3.14.1");
    for (const auto& w : writes) {
        EXPECT_EQ(w.generation, 1);
        EXPECT_EQ(w.paramsHash, static_cast<std::int64_t>(params.paramsHash));
        EXPECT_EQ(w.shrunkGeom.has_value(), w.featureUuid != thin) << w.featureUuid;
    }
    (void)c;
    (void)bowtie;

    // shapely, reading the store's blobs, shrinks by 0.1 m and finds the same pairs.
    QV_NEEDS(QV::Test::missingPython("shapely"));
    const std::string out = runPython(
        "import sqlite3\n"
        "from shapely import wkb\n"
        "db = sqlite3.connect('" + s.working().databasePath().string() + "')\n"
        "rows = db.execute(\"SELECT feature_uuid, geom FROM qv_features ORDER BY pk\").fetchall()\n"
        "gs = []\n"
        "for u, blob in rows:\n"
        "    env = {0: 0, 1: 32, 2: 48, 3: 48, 4: 64}[(blob[3] >> 1) & 7]\n"
        "    g = wkb.loads(bytes(blob[8 + env:]))\n"
        "    if not g.is_valid: g = g.buffer(0)\n"
        "    g = g.buffer(-0.1, 30)\n"
        "    if not g.is_empty: gs.append((u, g))\n"
        "for i in range(len(gs)):\n"
        "    for j in range(i + 1, len(gs)):\n"
        "        if gs[i][1].intersects(gs[j][1]) and not gs[i][1].touches(gs[j][1]): print(gs[i][0] + '^' + gs[j][0])\n");
    std::istringstream pairs(out);
    std::set<std::string> theirs, ours{a + "^" + d, b + "^" + d};
    for (std::string p; pairs >> p;) theirs.insert(p);
    EXPECT_EQ(theirs, ours);

    // The cache written from this run is used: a current "collapsed" entry makes a feature skip.
    ASSERT_TRUE(s.working().writeShrunkCache(writes));
    auto collapsed = writes;
    for (auto& w : collapsed)
        if (w.featureUuid == d) w.shrunkGeom.reset();
    ASSERT_TRUE(s.working().writeShrunkCache(collapsed));
    EXPECT_EQ(run(&s, in, 35, "Z", nullptr).status, OutcomeStatus::Pass);
    // A new generation of the feature retires its entry: it is shrunk again and overlaps again.
    ASSERT_TRUE(s.working().inlocuiesteGeometria(*Core::Uuid::parse(d), rect(5, 5, 10, 10)));
    EXPECT_EQ(run(&s, in, 35, "Z", nullptr).featureUuids, (std::vector<std::string>{a, d, b}));
    // So does an entry whose WKB cannot be read.
    s.sql("UPDATE qv_features SET shrunkGeom = ?2 WHERE feature_uuid = ?1", a, "not wkb");
    writes.clear();
    EXPECT_EQ(run(&s, in, 35, "Z", nullptr).featureUuids, (std::vector<std::string>{a, d, b}));
}

TEST(SpatialExecutors, rule35InAScopeComparesOnlyPairsTouchingIt) {
    Store s;
    const auto a = s.add("Z", json::object(), rect(0, 0, 10, 10));
    const auto b = s.add("Z", json::object(), rect(5, 0, 10, 10));
    const auto c = s.add("Z", json::object(), rect(100, 0, 10, 10));
    const auto d = s.add("Z", json::object(), rect(105, 0, 10, 10));
    Inputs in;
    FeatureSet scope{b};
    in.scope = &scope;
    EXPECT_EQ(run(&s, in, 35, "Z", nullptr).message, "1 overlapping pair(s): " + a + "^" + b);
    FeatureSet far{c};
    in.scope = &far;
    EXPECT_EQ(run(&s, in, 35, "Z", nullptr).message, "1 overlapping pair(s): " + c + "^" + d);
    // Shrink settings of the wrong type in the pins keep their defaults instead of failing the run.
    in.scope = nullptr;
    in.pins["overlapShrinkMeters"] = "wide";
    in.pins["overlapShrinkQuadsegs"] = 2.5;
    EXPECT_EQ(run(&s, in, 35, "Z", nullptr).message, "2 overlapping pair(s): " + a + "^" + b + "; " + c + "^" + d);
    in.pins["overlapShrinkMeters"] = 6;  // every square shrinks away
    EXPECT_EQ(run(&s, in, 35, "Z", nullptr).status, OutcomeStatus::Pass);
    Store one;
    one.add("Z", json::object(), rect(0, 0, 10, 10));
    in.scope = nullptr;
    EXPECT_EQ(run(&one, in, 35, "Z", nullptr).status, OutcomeStatus::Pass);
    EXPECT_EQ(run(nullptr, in, 35, "Z", nullptr).message, "store read failed: snapshot not open");
}

// The extent a scoped overlap check reads from a stored blob to find a changed feature's
// neighbours: every coordinate counts, in either byte order and through collections; a blob it
// cannot walk to the end gives nothing (the feature is then decoded as in a full run).
TEST(SpatialExecutors, extentOfAStoredBlob) {
    struct Wkb {
        bool big = false;
        std::vector<std::uint8_t> bytes;
        Wkb& head(std::uint32_t type) {
            bytes.push_back(big ? 0 : 1);
            return u32(type);
        }
        Wkb& u32(std::uint32_t v) {
            for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(v >> (8 * (big ? 3 - i : i))));
            return *this;
        }
        Wkb& f64(double d) {
            std::uint64_t v = 0;
            std::memcpy(&v, &d, 8);
            for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<std::uint8_t>(v >> (8 * (big ? 7 - i : i))));
            return *this;
        }
        Wkb& xy(double x, double y) { return f64(x).f64(y); }
        std::vector<std::uint8_t> blob() const {
            std::vector<std::uint8_t> out{'G', 'P', 0, 1, 0xEC, 0x0E, 0, 0};
            out.insert(out.end(), bytes.begin(), bytes.end());
            return out;
        }
    };
    const auto square = [](Wkb& w, double x, double y) -> Wkb& {
        return w.head(3).u32(1).u32(5).xy(x, y).xy(x + 2, y).xy(x + 2, y + 3).xy(x, y + 3).xy(x, y);
    };
    using Box = std::optional<Core::Geom::Bounds>;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    Wkb polygon, multi, bigLine, pointZ, emptyPoint, truncated, notFinite;
    square(polygon, 1, 2);
    square(square(multi.head(6).u32(2), 1, 2), -5, 10);
    bigLine.big = true;
    bigLine.head(2).u32(2).xy(4, -1).xy(-3, 6);
    pointZ.head(1001).xy(7, 8).f64(-100);
    emptyPoint.head(1).xy(nan, nan);
    truncated.head(3).u32(1).u32(5).xy(0, 0).xy(1, 1);
    notFinite.head(2).u32(2).xy(0, 0).xy(std::numeric_limits<double>::infinity(), 1);
    const struct {
        const char* what;
        std::vector<std::uint8_t> blob;
        Box expected;
    } cases[] = {
        {"a polygon", polygon.blob(), Core::Geom::Bounds{1, 2, 3, 5}},
        {"a multipolygon", multi.blob(), Core::Geom::Bounds{-5, 2, 3, 13}},
        {"a big-endian line", bigLine.blob(), Core::Geom::Bounds{-3, -1, 4, 6}},
        {"a point with Z", pointZ.blob(), Core::Geom::Bounds{7, 8, 7, 8}},
        {"an empty point", emptyPoint.blob(), std::nullopt},
        {"a ring cut short", truncated.blob(), std::nullopt},
        {"an infinite coordinate", notFinite.blob(), std::nullopt},
        {"not a GeoPackage blob", {'X', 'P', 0, 1, 0, 0, 0, 0, 1}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.expected, Exec::Data::blobBounds(c.blob));
    }
}

TEST(SliverExecutor, shapeAndWidthModes) {
    Store s;
    const auto square = s.add("Z", json::object(), rect(0, 0, 10, 10));
    const auto aspect = s.add("Z", json::object(), rect(0, 20, 100, 5));
    const auto tenToOne = s.add("Z", json::object(), rect(0, 40, 1, 10));
    // An L of 0.1 m wide arms, 60 m each: its envelope is square, its P²/A is huge.
    const auto ell = s.add("Z", json::object(),
                           Core::Geom::Geometry::fromRings({{{200, 0}, {260, 0}, {260, 0.1}, {200.1, 0.1}, {200.1, 60}, {200, 60}, {200, 0}}}));
    const auto strip = s.add("W", json::object(), rect(0, 0, 40, 1));
    const auto patch = s.add("W", json::object(), rect(0, 10, 2, 1));
    Core::Geom::Geometry multi = Core::Geom::Geometry::fromRings({{{0, 20}, {20, 20}, {20, 40}, {0, 40}, {0, 20}}});
    multi = Core::Geom::Geometry::collect(
        Core::Geom::Kind::MultiPolygon,
        {multi, Core::Geom::Geometry::fromRings({{{30, 20}, {60, 20}, {60, 20.5}, {30, 20.5}, {30, 20}}})});
    const auto multiThin = s.add("W", json::object(), multi);
    Inputs in;
    for (const json& shape : {json("-"), json("not json"), json(R"({"soft_width": 2})")}) {
        const auto o = run(&s, in, 36, "Z", shape);
        EXPECT_EQ(o.message, "2 sliver(s): " + aspect + " (aspect); " + ell + " (thinness)") << shape.dump();
    }
    const auto w = run(&s, in, 36, "W", R"({"hard_width": 0.5})");
    EXPECT_EQ(w.message, "2 sliver(s): " + strip + " (width); " + multiThin + " (width)");
    EXPECT_EQ(run(&s, in, 36, "W", R"({"hard_width": "wide"})").status, OutcomeStatus::Error);
    FeatureSet scope{patch};
    in.scope = &scope;
    EXPECT_EQ(run(&s, in, 36, "W", R"({"hard_width": 0.5})").status, OutcomeStatus::Pass);
    (void)square;
    (void)tenToOne;
}

}  // namespace
}  // namespace QV::Rules::ExecTest
