#include "ExecTestSupport.hpp"

#include <cstring>
#include <sstream>

namespace QV::Rules::ExecTest {
namespace {

// A GeoPackage blob (little-endian header, no envelope, SRS 3844) around a WKB body.
std::vector<std::uint8_t> gpkg(const std::vector<std::uint8_t>& wkb, std::int32_t srs = 3844, std::uint8_t flags = 0x01) {
    std::vector<std::uint8_t> b{'G', 'P', 0, flags};
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>((srs >> (8 * i)) & 0xFF));
    if ((flags >> 1 & 7) == 3) b.insert(b.end(), 48, 0);  // an XYM envelope
    b.insert(b.end(), wkb.begin(), wkb.end());
    return b;
}

// ISO WKB polygon of one ring with `dims` ordinates per point (type code given).
std::vector<std::uint8_t> isoPolygon(std::uint32_t type, int dims) {
    std::vector<std::uint8_t> b{1};
    const auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    const auto f64 = [&](double d) {
        std::uint8_t raw[8];
        std::memcpy(raw, &d, 8);
        b.insert(b.end(), raw, raw + 8);
    };
    u32(type);
    u32(1);
    u32(4);
    const double pts[4][2] = {{0, 0}, {10, 0}, {10, 10}, {0, 0}};
    for (const auto& p : pts) {
        f64(p[0]);
        f64(p[1]);
        for (int d = 2; d < dims; ++d) f64(5);
    }
    return b;
}

TEST(ValidityExecutors, rule31ReportsInvalidGeometriesAsShapelyJudgesThem) {
    Store s;
    const auto square = s.add("Z", json::object(), rect(0, 0, 10, 10));
    const auto bowtie = s.add("Z", json::object(),
                              Core::Geom::Geometry::fromRings({{{0, 0}, {10, 10}, {10, 0}, {0, 10}, {0, 0}}}));
    const auto noGeometry = s.add("Z", json::object());
    const auto spike = s.add("Z", json::object(),
                             Core::Geom::Geometry::fromRings({{{20, 0}, {30, 0}, {30, 10}, {30, 20}, {30, 10}, {20, 10}, {20, 0}}}));
    const auto garbage = s.add("Z", json::object(), rect(0, 0, 1, 1));
    s.setBlob(garbage, {'X', 'Y', 0, 1, 0, 0, 0, 0, 1});

    Inputs in;
    const auto o = run(&s, in, 31, "Z", nullptr);
    ASSERT_EQ(o.status, OutcomeStatus::Fail);
    EXPECT_TRUE(o.message.starts_with("4 invalid geometr(y/ies): " + bowtie + ": ")) << o.message;
    EXPECT_NE(o.message.find("; " + noGeometry + " (null geometry); " + spike + ": "), std::string::npos) << o.message;
    EXPECT_NE(o.message.find("; " + garbage + " (undecodable: bad GPKG magic)"), std::string::npos) << o.message;
    EXPECT_EQ(o.featureUuids, (std::vector<std::string>{bowtie, noGeometry, spike, garbage}));

    // shapely reads the same blobs from the store file and finds the same geometries invalid.
    s.setBlob(garbage, {});
    QV_NEEDS(QV::Test::missingPython("shapely"));
    std::istringstream lines(shapelyMeasures(s.working().databasePath(), "Z"));
    std::string uuid;
    int valid = 0;
    std::string area, length;
    int seen = 0;
    while (lines >> uuid >> valid >> area >> length) {
        ++seen;
        const bool reported = std::find(o.featureUuids.begin(), o.featureUuids.end(), uuid) != o.featureUuids.end();
        EXPECT_EQ(valid == 0, reported) << uuid;
    }
    EXPECT_EQ(seen, 3);
    (void)square;

    // A scope limits the check; an empty layer fails before any scope.
    FeatureSet scope{square, spike};
    in.scope = &scope;
    const auto scoped = run(&s, in, 31, "Z", nullptr);
    EXPECT_EQ(scoped.featureUuids, (std::vector<std::string>{spike}));
    FeatureSet nobody{"none"};
    in.scope = &nobody;
    EXPECT_EQ(run(&s, in, 31, "Z", nullptr).status, OutcomeStatus::Pass);
    EXPECT_EQ(run(&s, in, 31, "Empty", nullptr).message, "0 features in layer Empty");
}

TEST(ValidityExecutors, rule41FindsZAndMInTheStoredBlob) {
    Store s;
    const auto flat = s.add("Z", json::object(), rect(0, 0, 10, 10));
    const auto z = s.add("Z", json::object(), rect(0, 0, 10, 10));
    const auto m = s.add("Z", json::object(), rect(0, 0, 10, 10));
    const auto zm = s.add("Z", json::object(), rect(0, 0, 10, 10));
    const auto ewkbM = s.add("Z", json::object(), rect(0, 0, 10, 10));
    const auto envelopeM = s.add("Z", json::object(), rect(0, 0, 10, 10));
    s.setBlob(z, gpkg(isoPolygon(1003, 3)));
    s.setBlob(m, gpkg(isoPolygon(2003, 3)));
    s.setBlob(zm, gpkg(isoPolygon(3003, 4)));
    s.setBlob(ewkbM, gpkg(isoPolygon(0x40000003u, 3)));
    s.setBlob(envelopeM, gpkg(isoPolygon(3, 2), 3844, 0x01 | (3 << 1)));
    Inputs in;
    const auto o = run(&s, in, 41, "Z", nullptr);
    EXPECT_EQ(o.status, OutcomeStatus::Fail);
    EXPECT_EQ(o.message, "5 non-2D geometr(y/ies): " + z + " (Z); " + m + " (M); " + zm + " (Z) (M); " + ewkbM + " (M); " +
                             envelopeM + " (M)");
    (void)flat;

    // Polygons GDAL writes with Z, with M and with both.
    QV_NEEDS(QV::Test::missingPython("osgeo.ogr"));
    QV::Test::TempDir dir;
    const auto file = dir / "xym.gpkg";
    const std::string out = runPython(
        "from osgeo import ogr, osr\n"
        "import sqlite3\n"
        "ds = ogr.GetDriverByName('GPKG').CreateDataSource('" + file.string() + "')\n"
        "srs = osr.SpatialReference(); srs.ImportFromEPSG(3844)\n"
        "for name, kind, wkt in [('m', ogr.wkbPolygonM, 'POLYGON M ((0 0 1, 10 0 2, 10 10 3, 0 0 1))'),\n"
        "                        ('z', ogr.wkbPolygon25D, 'POLYGON Z ((0 0 1, 10 0 2, 10 10 3, 0 0 1))'),\n"
        "                        ('zm', ogr.wkbPolygonZM, 'POLYGON ZM ((0 0 1 4, 10 0 2 4, 10 10 3 4, 0 0 1 4))')]:\n"
        "    lyr = ds.CreateLayer(name, srs, kind)\n"
        "    f = ogr.Feature(lyr.GetLayerDefn()); f.SetGeometry(ogr.CreateGeometryFromWkt(wkt)); lyr.CreateFeature(f)\n"
        "ds = None\n"
        "db = sqlite3.connect('" + file.string() + "')\n"
        "for name in ['m', 'z', 'zm']:\n"
        "    print(db.execute('SELECT hex(geom) FROM \"%s\"' % name).fetchone()[0])\n");
    std::istringstream hexes(out);
    std::string hm, hz, hzm;
    ASSERT_TRUE(hexes >> hm >> hz >> hzm) << out;
    Store g;
    const auto gm = g.add("G", json::object(), rect(0, 0, 1, 1));
    const auto gz = g.add("G", json::object(), rect(0, 0, 1, 1));
    const auto gzm = g.add("G", json::object(), rect(0, 0, 1, 1));
    g.setBlob(gm, fromHex(hm));
    g.setBlob(gz, fromHex(hz));
    g.setBlob(gzm, fromHex(hzm));
    EXPECT_EQ(run(&g, in, 41, "G", nullptr).message,
              "3 non-2D geometr(y/ies): " + gm + " (M); " + gz + " (Z); " + gzm + " (Z) (M)");
    EXPECT_EQ(run(&g, in, 27, "G", "EPSG:3844").status, OutcomeStatus::Pass);

    // An undecodable geometry ends the rule.
    g.setBlob(gz, {'G', 'P', 0, 1, 0, 0});
    EXPECT_EQ(run(&g, in, 41, "G", nullptr).message, "decode failed for " + gz + ": blob shorter than GPKG header");
}

TEST(ValidityExecutors, rule27ChecksTheLiteralThenEachHeadersSrs) {
    Store s;
    const auto a = s.add("Z", json::object(), rect(0, 0, 10, 10));
    const auto b = s.add("Z", json::object(), rect(0, 0, 10, 10));
    s.add("Z", json::object());
    s.setBlob(b, gpkg(isoPolygon(3, 2), 4326));
    Inputs in;
    struct Case {
        json literal;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"EPSG:3844", "Fail|1 feature(s) not EPSG:3844: " + b + " (srs 4326)"},
        {"EPSG:4326", "Fail|1 feature(s) not EPSG:4326: " + a + " (srs 3844)"},
        {"epsg:3844", "Error|unsupported CRS literal (expected EPSG:<code>): epsg:3844"},
        {"EPSG 3844", "Error|unsupported CRS literal (expected EPSG:<code>): EPSG 3844"},
        {"3844", "Error|unsupported CRS literal (expected EPSG:<code>): 3844"},
        {3844, "Error|unsupported CRS literal (expected EPSG:<code>): -"},
        {"EPSG:", "Error|non-numeric EPSG code in CRS literal: EPSG:"},
        {"EPSG:38a4", "Error|non-numeric EPSG code in CRS literal: EPSG:38a4"},
        {"EPSG:+3844", "Error|non-numeric EPSG code in CRS literal: EPSG:+3844"},
        {"EPSG:38440000000", "Error|non-numeric EPSG code in CRS literal: EPSG:38440000000"},
        {"EPSG:0", "Error|non-positive EPSG code in CRS literal: EPSG:0"},
        {"EPSG:-1", "Error|non-positive EPSG code in CRS literal: EPSG:-1"},
    };
    for (const auto& c : cases) {
        const auto o = run(&s, in, 27, "Z", c.literal);
        EXPECT_EQ(statusText(o.status) + "|" + o.message, c.expected) << c.literal.dump();
    }
    s.setBlob(a, {'G', 'P'});
    EXPECT_EQ(run(&s, in, 27, "Z", "EPSG:3844").message, "blob parse failed for " + a + ": blob shorter than GPKG header");
}

}  // namespace
}  // namespace QV::Rules::ExecTest
