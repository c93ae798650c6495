#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store/SchemaFromGpkg.hpp"
#include "store/SqliteDb.hpp"
#include "support/CrossCheck.hpp"
#include "support/TestSupport.hpp"

namespace QV::Core::Model {
namespace {

using Store::SqliteDb;

struct Col {
    std::string name, type;
    friend bool operator==(const Col&, const Col&) = default;
};

std::vector<Col> columnsOf(const SchemaLayer& l) {
    std::vector<Col> out;
    for (const auto& c : l.columns) out.push_back({c.name, c.typeName});
    return out;
}

std::vector<std::string> namesOf(const SchemaModel& m) {
    std::vector<std::string> out;
    for (const auto& l : m.layers()) out.push_back(l.name);
    return out;
}

void makeFile(const std::filesystem::path& file, const std::string& sql) {
    auto db = SqliteDb::open(file, SqliteDb::OpenMode::ReadWriteCreate);
    ASSERT_TRUE(db.has_value());
    auto r = db->exec(sql);
    ASSERT_TRUE(r.has_value()) << r.error().message;
}

const char* kGpkgTables =
    "CREATE TABLE gpkg_contents (table_name TEXT PRIMARY KEY, data_type TEXT NOT NULL);"
    "CREATE TABLE gpkg_geometry_columns (table_name TEXT, column_name TEXT, geometry_type_name TEXT);";

TEST(SchemaFromGpkg, declaredTypesMapToColumnTypeNames) {
    struct Case {
        const char* declared;
        const char* normalised;
        const char* type;
    } cases[] = {
        {"VARCHAR(254)", "VARCHAR", "String"},
        {" integer ", "INTEGER", "Integer"},
        {"MEDIUMINT", "MEDIUMINT", "Integer"},
        {"DOUBLE PRECISION", "DOUBLEPRECISION", "String"},
        {"DATE", "DATE", "Date"},
        {"TIMESTAMP", "TIMESTAMP", "DateTime"},
        {"datetime", "DATETIME", "DateTime"},
        {"", "", "Binary"},
        {"BLOB", "BLOB", "Binary"},
        {"  (5)", "", "Binary"},
        {"boolean", "BOOLEAN", "Integer"},
        {"float", "FLOAT", "Real"},
        {"TEXT\t(10) x", "TEXT", "String"},
        {"POLYGON", "POLYGON", "String"},
        {"NUMERIC", "NUMERIC", "String"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(normaliseDeclaredType(c.declared), c.normalised) << c.declared;
        EXPECT_EQ(mapDeclaredType(c.declared), c.type) << c.declared;
    }
}

TEST(SchemaFromGpkg, readsLayersInByteOrderWithoutKeysAndGeometry) {
    QV::Test::TempDir dir;
    const auto file = dir.path() / "template.gpkg";
    makeFile(file, std::string(kGpkgTables) +
                       "CREATE TABLE ZFPropusa (fid INTEGER PRIMARY KEY AUTOINCREMENT, geom POLYGON, Cod_ZF TEXT,"
                       " Extra POLYGON, Nr integer , Arie DOUBLE PRECISION, Data DATE, Bin);"
                       "CREATE TABLE PlanSpatial (fid INTEGER PRIMARY KEY, shape MULTIPOLYGON, Den VARCHAR(254));"
                       "CREATE TABLE RegulamentLocalUrbanism (id INTEGER PRIMARY KEY, Cod_ZF_ZRS TEXT, POT REAL);"
                       "CREATE TABLE sys__versiune (v TEXT);"
                       "CREATE TABLE _tmp (v TEXT);"
                       "CREATE TABLE layer_styles (id INTEGER PRIMARY KEY, f_table_name TEXT);"
                       "CREATE TABLE sys_x (v TEXT);"
                       "CREATE TABLE tiles (v TEXT);"
                       "INSERT INTO gpkg_contents VALUES"
                       " ('ZFPropusa','features'), ('PlanSpatial','features'), ('sys__versiune','attributes'),"
                       " ('_tmp','features'), ('layer_styles','attributes'), ('sys_x','attributes'),"
                       " ('tiles','tiles'), ('RegulamentLocalUrbanism','attributes'), ('Lipsa','features');"
                       "INSERT INTO gpkg_geometry_columns VALUES ('ZFPropusa','geom','POLYGON'),"
                       " ('PlanSpatial','shape','MULTIPOLYGON');");
    auto model = schemaFromGpkg(file);
    ASSERT_TRUE(model.has_value()) << model.error().message;
    EXPECT_EQ(namesOf(*model),
              (std::vector<std::string>{"Lipsa", "PlanSpatial", "RegulamentLocalUrbanism", "ZFPropusa", "sys_x"}));
    const auto& layers = model->layers();
    EXPECT_TRUE(layers[0].columns.empty());  // listed but not in the file: no columns, no error
    EXPECT_EQ(layers[1].geometryType, "MULTIPOLYGON");
    EXPECT_EQ(columnsOf(layers[1]), (std::vector<Col>{{"Den", "String"}}));
    EXPECT_EQ(layers[2].geometryType, "");
    EXPECT_EQ(columnsOf(layers[2]), (std::vector<Col>{{"Cod_ZF_ZRS", "String"}, {"POT", "Real"}}));
    EXPECT_EQ(layers[3].geometryType, "POLYGON");
    EXPECT_EQ(columnsOf(layers[3]), (std::vector<Col>{{"Cod_ZF", "String"},
                                                      {"Extra", "String"},  // a geometry type not named as geometry
                                                      {"Nr", "Integer"},
                                                      {"Arie", "String"},
                                                      {"Data", "Date"},
                                                      {"Bin", "Binary"}}));
    EXPECT_EQ(layers[3].description, "");
    EXPECT_EQ(model->description(), "");
}

TEST(SchemaFromGpkg, failuresAreTheDatabaseErrors) {
    QV::Test::TempDir dir;
    const auto noContents = dir.path() / "nocontents.gpkg";
    makeFile(noContents, "CREATE TABLE t (v TEXT);");
    const auto noGeometryColumns = dir.path() / "nogeom.gpkg";
    makeFile(noGeometryColumns,
             "CREATE TABLE gpkg_contents (table_name TEXT, data_type TEXT);"
             "INSERT INTO gpkg_contents VALUES ('t', 'features');");
    const auto notSqlite = dir.path() / "text.gpkg";
    QV::Test::writeFile(notSqlite, std::string(4096, 'x'));
    const auto empty = dir.path() / "empty.gpkg";
    makeFile(empty, kGpkgTables);

    for (const auto& file : {noContents, noGeometryColumns, notSqlite, dir.path() / "absent.gpkg"}) {
        auto model = schemaFromGpkg(file);
        ASSERT_FALSE(model.has_value()) << file;
        EXPECT_EQ(model.error().code, ErrorCode::Sqlite) << file;
    }
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "absent.gpkg"));
    auto none = schemaFromGpkg(empty);
    ASSERT_TRUE(none.has_value());
    EXPECT_EQ(none->layers().size(), 0u);
}

// A template written by GDAL, as rule packs ship them.
TEST(SchemaFromGpkg, readsAGeoPackageMadeByGdal) {
    const std::string python = QV::Test::systemPython();
    QV_NEEDS(::QV::Test::missingPython("osgeo.ogr"));
    QV::Test::TempDir dir;
    const auto file = dir.path() / "template.gpkg";
    const auto script = dir.path() / "make.py";
    QV::Test::writeFile(script, R"(import sys
from osgeo import ogr, osr
ds = ogr.GetDriverByName("GPKG").CreateDataSource(sys.argv[1])
srs = osr.SpatialReference(); srs.ImportFromEPSG(3844)
zf = ds.CreateLayer("ZFPropusa", srs, ogr.wkbPolygon)
f = ogr.FieldDefn("Cod_ZF", ogr.OFTString); f.SetWidth(20); zf.CreateField(f)
zf.CreateField(ogr.FieldDefn("Nr", ogr.OFTInteger))
zf.CreateField(ogr.FieldDefn("POT", ogr.OFTReal))
zf.CreateField(ogr.FieldDefn("Aprobat", ogr.OFTDate))
zf.CreateField(ogr.FieldDefn("Modificat", ogr.OFTDateTime))
b = ogr.FieldDefn("Activ", ogr.OFTInteger); b.SetSubType(ogr.OFSTBoolean); zf.CreateField(b)
ds.CreateLayer("PlanSpatial", srs, ogr.wkbMultiPolygon).CreateField(ogr.FieldDefn("Den", ogr.OFTString))
rlu = ds.CreateLayer("RegulamentLocalUrbanism", None, ogr.wkbNone)
rlu.CreateField(ogr.FieldDefn("Cod_ZF_ZRS", ogr.OFTString))
ds.CreateLayer("sys__versiune", None, ogr.wkbNone).CreateField(ogr.FieldDefn("v", ogr.OFTString))
ds = None
)");
    ASSERT_EQ(QV::Test::runCommand(python + " " + script.string() + " " + file.string()), 0);

    auto model = schemaFromGpkg(file);
    ASSERT_TRUE(model.has_value()) << model.error().message;
    EXPECT_EQ(namesOf(*model), (std::vector<std::string>{"PlanSpatial", "RegulamentLocalUrbanism", "ZFPropusa"}));
    const auto& layers = model->layers();
    EXPECT_EQ(layers[0].geometryType, "MULTIPOLYGON");
    EXPECT_EQ(columnsOf(layers[0]), (std::vector<Col>{{"Den", "String"}}));
    EXPECT_EQ(layers[1].geometryType, "");
    EXPECT_EQ(columnsOf(layers[1]), (std::vector<Col>{{"Cod_ZF_ZRS", "String"}}));
    EXPECT_EQ(layers[2].geometryType, "POLYGON");
    EXPECT_EQ(columnsOf(layers[2]), (std::vector<Col>{{"Cod_ZF", "String"},
                                                      {"Nr", "Integer"},
                                                      {"POT", "Real"},
                                                      {"Aprobat", "Date"},
                                                      {"Modificat", "DateTime"},
                                                      {"Activ", "Integer"}}));
    EXPECT_EQ(model->findLayer("zfpropusa"), &layers[2]);
}

}  // namespace
}  // namespace QV::Core::Model
