#include "store/FeatureRepo.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>

#include "core/Digest.hpp"
#include "import/GpkgGeometryBlob.hpp"
#include "import/WkbReader.hpp"
#include "store/StoreTestUtil.hpp"
#include "support/CrossCheck.hpp"

namespace QV::Store {
namespace {

using namespace TestUtil;
using Core::Geom::Geometry;
using Core::Geom::Kind;

double readDouble(const std::vector<std::uint8_t>& b, std::size_t at) {
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | b[at + static_cast<std::size_t>(i)];
    return std::bit_cast<double>(v);
}

TEST(FeatureRepoBlob, pointBlobLayout) {
    const auto blob = FeatureRepo::gpkgBlob(Geometry::fromPoint({587700.5, 326177.25}));
    ASSERT_EQ(blob.size(), 61u);
    const std::vector<std::uint8_t> head(blob.begin(), blob.begin() + 8);
    EXPECT_EQ(head, (std::vector<std::uint8_t>{0x47, 0x50, 0x00, 0x03, 0x04, 0x0F, 0x00, 0x00}));
    EXPECT_EQ(readDouble(blob, 8), 587700.5);
    EXPECT_EQ(readDouble(blob, 16), 587700.5);
    EXPECT_EQ(readDouble(blob, 24), 326177.25);
    EXPECT_EQ(readDouble(blob, 32), 326177.25);
}

TEST(FeatureRepoBlob, envelopeIsMinXMaxXMinYMaxYAndTheWkbReadsBack) {
    const Geometry g = Geometry::collect(
        Kind::MultiPolygon, {square(-3, 10, 2), Geometry::fromRings({{{40, -7}, {41, -7}, {41, 50}, {40, -7}}})});
    const auto blob = FeatureRepo::gpkgBlob(g);
    EXPECT_EQ(readDouble(blob, 8), -3);
    EXPECT_EQ(readDouble(blob, 16), 41);
    EXPECT_EQ(readDouble(blob, 24), -7);
    EXPECT_EQ(readDouble(blob, 32), 50);
    auto view = Core::Import::parseGpkgGeometryBlob(blob);
    ASSERT_TRUE(view.has_value());
    EXPECT_EQ(view->srsId, 3844);
    auto back = Core::Import::parseWkb(view->wkb);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, g);

    std::vector<std::uint8_t> bytes;
    Bytes::appendDoubleLe(bytes, 1.0);
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{0, 0, 0, 0, 0, 0, 0xF0, 0x3F}));
}

TEST(FeatureRepo, layerIdAddsUnknownLayersAtTheEnd) {
    OpenStore s;
    auto first = FeatureRepo::layerId(s.db(), "ZFPropusa");
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(intOf(s.db(), "SELECT sort_order FROM qv_schema_layers WHERE name='ZFPropusa'"), 0);
    EXPECT_EQ(textOf(s.db(), "SELECT plan_type || template_version || '|' || (geom_type IS NULL) ||"
                             " (unit_group IS NULL) FROM qv_schema_layers"),
              "|11");
    ASSERT_TRUE(s.db().exec("UPDATE qv_schema_layers SET sort_order = 7"));
    auto second = FeatureRepo::layerId(s.db(), "zfpropusa");  // case matters: another layer
    ASSERT_TRUE(second.has_value());
    EXPECT_NE(*second, *first);
    EXPECT_EQ(intOf(s.db(), "SELECT sort_order FROM qv_schema_layers WHERE name='zfpropusa'"), 8);
    EXPECT_EQ(FeatureRepo::layerId(s.db(), "ZFPropusa"), *first);
    EXPECT_EQ(intOf(s.db(), "SELECT COUNT(*) FROM qv_schema_layers"), 2);
}

TEST(FeatureRepo, upsertStoresHashesAndComesBackFromOrphaned) {
    OpenStore s;
    auto f = zone(1, 3);
    f.attributes.set("Nr", std::int64_t{3});
    f.contentHash = FeatureHash::compute(f.geometry, f.attributes, f.layer);
    ASSERT_TRUE(FeatureRepo::insertElementFeature(s.db(), f));
    const auto u = f.uuid.toString();
    auto st = s.db().prepare(
        "SELECT geom, geom_hash, attr_hash, content_hash, attrs, state, origin, orphaned_ts IS NULL, qv_gen"
        " FROM qv_features WHERE feature_uuid = ?1");
    ASSERT_TRUE(st.has_value());
    ASSERT_TRUE(st->bindText(1, u));
    ASSERT_EQ(st->step(), true);
    auto vec = [](std::span<const std::uint8_t> b) { return std::vector<std::uint8_t>(b.begin(), b.end()); };
    auto arr = [](const std::array<std::uint8_t, 32>& a) { return std::vector<std::uint8_t>(a.begin(), a.end()); };
    EXPECT_EQ(vec(st->columnBlob(0)), FeatureRepo::gpkgBlob(f.geometry));
    EXPECT_EQ(vec(st->columnBlob(1)), arr(Core::Model::geometryHash(f.geometry)));
    EXPECT_EQ(vec(st->columnBlob(2)), arr(FeatureHash::attrHash(f.attributes)));
    EXPECT_EQ(vec(st->columnBlob(3)), arr(f.contentHash));
    EXPECT_EQ(st->columnText(4), R"({"Cod_ZF":"L1a","Nr":3})");
    EXPECT_EQ(st->columnText(5), "active");
    EXPECT_EQ(st->columnText(6), "element");
    EXPECT_EQ(st->columnInt64(8), 3);
    st = SqliteStmt();

    ASSERT_TRUE(FeatureRepo::markOrphaned(s.db(), f.uuid));
    EXPECT_EQ(stateOf(s.db(), f.uuid), "orphaned");
    EXPECT_EQ(intOf(s.db(), "SELECT orphaned_ts IS NOT NULL FROM qv_features WHERE feature_uuid=?1", u), 1);
    f.generation = 4;
    ASSERT_TRUE(FeatureRepo::insertElementFeature(s.db(), f));
    EXPECT_EQ(stateOf(s.db(), f.uuid), "active");
    EXPECT_EQ(intOf(s.db(), "SELECT orphaned_ts IS NULL FROM qv_features WHERE feature_uuid=?1", u), 1);
    EXPECT_EQ(genOf(s.db(), f.uuid), 4);

    EXPECT_TRUE(FeatureRepo::markOrphaned(s.db(), uuidOf(99)));  // no row: no error
}

TEST(FeatureRepo, emptyGeometryStoresNulls) {
    OpenStore s;
    Core::Model::AttributeMap attrs;
    attrs.set("Cod_ZF_ZRS", std::string("L1"));
    const Geometry empty(Kind::Polygon, {});
    Core::Model::Feature rlu(uuidOf(5), "RegulamentLocalUrbanism", empty, attrs, 1,
                             FeatureHash::compute(empty, attrs, "RegulamentLocalUrbanism"));
    ASSERT_TRUE(FeatureRepo::insertElementFeature(s.db(), rlu));
    EXPECT_EQ(intOf(s.db(), "SELECT (geom IS NULL) + (geom_hash IS NULL) FROM qv_features"), 2);
}

TEST(FeatureRepo, generationNeverGoesBackAndTheShrunkCacheFollowsIt) {
    struct Case {
        std::uint64_t given;
        std::int64_t stored;  // expected qv_gen after the upsert (row was at 5)
        bool cacheKept;
    } cases[] = {
        {7, 7, true},   // higher: taken as given
        {5, 6, true},   // equal: one above, the cache (made from 5) stays and is simply older
        {1, 6, false},  // lower (re-created at 1): one above, and the cache goes
    };
    for (const auto& c : cases) {
        OpenStore s;
        ASSERT_TRUE(FeatureRepo::insertElementFeature(s.db(), zone(1, 5)));
        ASSERT_TRUE(s.db().exec("UPDATE qv_features SET shrunkGeom = x'01', shrunkGen = 5, shrunkParamsHash = 9"));
        ASSERT_TRUE(FeatureRepo::insertElementFeature(s.db(), zone(1, c.given, "L2")));
        EXPECT_EQ(genOf(s.db(), uuidOf(1)), c.stored) << c.given;
        EXPECT_EQ(intOf(s.db(), "SELECT (shrunkGeom IS NOT NULL) + (shrunkGen IS NOT NULL) +"
                                " (shrunkParamsHash IS NOT NULL) FROM qv_features"),
                  c.cacheKept ? 3 : 0)
            << c.given;
    }
}

TEST(FeatureRepo, elementUpsertClearsTheContextSource) {
    OpenStore s;
    ASSERT_TRUE(FeatureRepo::insertContextFeature(s.db(), zone(1, 1), uuidOf(50)));
    EXPECT_EQ(textOf(s.db(), "SELECT source_ref FROM qv_features"), uuidOf(50).toString());
    ASSERT_TRUE(FeatureRepo::insertElementFeature(s.db(), zone(1, 2)));
    EXPECT_EQ(textOf(s.db(), "SELECT source_ref FROM qv_features"), std::nullopt);
    EXPECT_EQ(textOf(s.db(), "SELECT origin FROM qv_features"), "element");
}

TEST(FeatureRepo, replaceGeometryRecomputesTheContentHash) {
    OpenStore s;
    const auto f = zone(1, 4);
    ASSERT_TRUE(FeatureRepo::insertElementFeature(s.db(), f));
    const auto u = f.uuid.toString();
    const auto attrBefore = textOf(s.db(), "SELECT hex(attr_hash) FROM qv_features");
    const Geometry moved = square(7, 7, 3);
    ASSERT_TRUE(FeatureRepo::replaceGeometry(s.db(), f.uuid, moved));
    EXPECT_EQ(genOf(s.db(), f.uuid), 5);
    EXPECT_EQ(textOf(s.db(), "SELECT hex(attr_hash) FROM qv_features"), attrBefore);
    const auto expected = FeatureHash::compute(moved, f.attributes, f.layer);
    EXPECT_EQ(textOf(s.db(), "SELECT lower(hex(content_hash)) FROM qv_features"), Core::toHex(expected));
    EXPECT_EQ(textOf(s.db(), "SELECT lower(hex(geom)) FROM qv_features"), Core::toHex(FeatureRepo::gpkgBlob(moved)));

    struct Case {
        const char* name;
        Core::Uuid uuid;
        Geometry geometry;
        Core::ErrorCode code;
        std::string message;
    };
    ASSERT_TRUE(FeatureRepo::insertElementFeature(s.db(), zone(2, 1)));
    ASSERT_TRUE(FeatureRepo::markOrphaned(s.db(), uuidOf(2)));
    ASSERT_TRUE(FeatureRepo::insertElementFeature(s.db(), zone(3, 1)));
    ASSERT_TRUE(s.db().exec("UPDATE qv_features SET attr_hash = x'0102' WHERE feature_uuid = '" +
                            uuidOf(3).toString() + "'"));
    const Case cases[] = {
        {"empty", f.uuid, Geometry(Kind::Polygon, {}), Core::ErrorCode::State, "empty geometry"},
        {"orphaned", uuidOf(2), moved, Core::ErrorCode::NotFound, "no active row " + uuidOf(2).toString()},
        {"missing", uuidOf(9), moved, Core::ErrorCode::NotFound, "no active row " + uuidOf(9).toString()},
        {"bad hash", uuidOf(3), moved, Core::ErrorCode::State, "attr_hash has the wrong size for " + uuidOf(3).toString()},
    };
    for (const auto& c : cases) {
        auto r = FeatureRepo::replaceGeometry(s.db(), c.uuid, c.geometry);
        ASSERT_FALSE(r.has_value()) << c.name;
        EXPECT_EQ(r.error().code, c.code) << c.name;
        EXPECT_EQ(r.error().message, c.message);
        EXPECT_EQ(r.error().where, "FeatureRepo::replaceGeometry");
    }
    EXPECT_EQ(genOf(s.db(), uuidOf(2)), 1);
    EXPECT_EQ(genOf(s.db(), uuidOf(3)), 1);
}

// GDAL reads a blob written by us into a GeoPackage it made as the same geometry in EPSG:3844.
TEST(FeatureRepoBlob, gdalReadsOurBlobsInItsOwnGeoPackage) {
    const std::string python = QV::Test::systemPython();
    QV_NEEDS(::QV::Test::missingPython("osgeo.ogr"));
    struct Case {
        Geometry geometry;
        std::string wkt;
    } cases[] = {
        {Geometry::fromPoint({587700.5, 326177.25}), "POINT (587700.5 326177.25)"},
        {Geometry::fromLine({{0, 0}, {10, 5}, {20, 0}}), "LINESTRING (0 0,10 5,20 0)"},
        {Geometry::fromRings({{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, {{2, 2}, {2, 4}, {4, 4}, {2, 2}}}),
         "POLYGON ((0 0,10 0,10 10,0 10,0 0),(2 2,2 4,4 4,2 2))"},
        {Geometry::collect(Kind::MultiPolygon, {square(0, 0, 1), square(5, 5, 2)}),
         "MULTIPOLYGON (((0 0,1 0,1 1,0 1,0 0)),((5 5,7 5,7 7,5 7,5 5)))"},
    };
    QV::Test::TempDir dir;
    for (const auto& c : cases) {
        const auto gpkg = (dir / "t.gpkg").string();
        std::filesystem::remove(gpkg);
        const std::string script =
            "import sys\n"
            "from osgeo import ogr, osr\n"
            "ogr.UseExceptions()\n"
            "path = sys.argv[1]\n"
            "srs = osr.SpatialReference(); srs.ImportFromEPSG(3844)\n"
            "ds = ogr.GetDriverByName('GPKG').CreateDataSource(path)\n"
            "lyr = ds.CreateLayer('t', srs, ogr.wkbUnknown)\n"
            "lyr.CreateFeature(ogr.Feature(lyr.GetLayerDefn()))\n"
            "ds = None\n"
            "ds = ogr.Open(path, 1)\n"
            "ds.ExecuteSQL(\"UPDATE t SET geom = X'\" + sys.argv[2] + \"' WHERE fid = 1\")\n"
            "ds = None\n"
            "ds = ogr.Open(path)\n"
            "feat = ds.GetLayer(0).GetFeature(1)\n"
            "wkt = feat.GetGeometryRef().ExportToWkt()\n"
            "r = ds.ExecuteSQL('SELECT ST_SRID(geom), ST_IsEmpty(geom) FROM t')\n"
            "f = r.GetNextFeature()\n"
            "print(wkt); print(f.GetField(0), f.GetField(1))\n"
            "ds.ReleaseResultSet(r)\n";
        QV::Test::writeFile(dir / "check.py", script);
        std::string out;
        const int rc = QV::Test::runCommand(python + " " + (dir / "check.py").string() + " " + gpkg + " " +
                                                Core::toHex(FeatureRepo::gpkgBlob(c.geometry)) + " 2>&1",
                                            &out);
        ASSERT_EQ(rc, 0) << out;
        EXPECT_EQ(out, c.wkt + "\n3844 0\n");
    }
}

}  // namespace
}  // namespace QV::Store
