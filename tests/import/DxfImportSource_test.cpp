#include "import/DxfImportSource.hpp"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include "import/ImportFixtures.hpp"
#include "support/CrossCheck.hpp"
#include "support/TestSupport.hpp"

using namespace QV::Core;
using namespace QV::Core::Import;

namespace {

DxfImportSettings factorySettings() {
    return DxfImportSettings{3844, "IMOBILE_ACTIVE", {"IMOBILE_TEXT", "LABEL"}, "parcele", "cad_id", true};
}

const std::filesystem::path& dxfFixtures() {
    static QV::Test::TempDir dir;
    static const bool made = QV::Test::runFixtureScript("make-dxf.py", "'" + dir.path().string() + "'") == 0;
    static const std::filesystem::path none;
    return made ? dir.path() : none;
}

// The cad_id of every parcel of a converted GeoPackage, in feature order, as sqlite3 reads it.
std::vector<std::optional<std::string>> labelsInFile(const std::filesystem::path& gpkg) {
    std::string out;
    EXPECT_EQ(QV::Test::runCommand("sqlite3 -json '" + gpkg.string() + "' 'SELECT cad_id FROM parcele ORDER BY fid'", &out), 0);
    std::vector<std::optional<std::string>> labels;
    if (out.find_first_not_of(" \n") == std::string::npos) return labels;
    for (const auto& row : nlohmann::json::parse(out))
        labels.push_back(row["cad_id"].is_null() ? std::nullopt : std::optional<std::string>(row["cad_id"].get<std::string>()));
    return labels;
}

std::vector<std::optional<std::string>> expectedLabels(const std::string& name) {
    std::vector<std::optional<std::string>> labels;
    for (const auto& v : nlohmann::json::parse(QV::Test::readText(dxfFixtures() / (name + ".expected.json"))))
        labels.push_back(v.is_null() ? std::nullopt : std::optional<std::string>(v.get<std::string>()));
    return labels;
}

}  // namespace

TEST(DxfToGpkgConverter, labelsParcelsAsShapelyDoes) {
    QV_NEEDS(QV::Test::missingPython("ezdxf, shapely, osgeo.gdal"));
    ASSERT_FALSE(dxfFixtures().empty());
    QV_NEEDS(QV::Test::missingProgram("sqlite3"));
    QV::Test::TempDir tmp;
    const struct {
        const char* name;
        std::string autoLayer;
    } cases[] = {{"parcels", ""}, {"auto", "A_PARCELE"}, {"ogr", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto gpkg = tmp / (std::string(c.name) + ".gpkg");
        auto converted = DxfToGpkgConverter::convert(dxfFixtures() / (std::string(c.name) + ".dxf"), gpkg, factorySettings());
        ASSERT_TRUE(converted) << describe(converted.error());
        EXPECT_EQ(converted->autoParcelLayer, c.autoLayer);
        EXPECT_EQ(labelsInFile(gpkg), expectedLabels(c.name));
    }
}

TEST(DxfImportSource, scansOneParcelLayerAndRemovesItsTemporaryFile) {
    QV_NEEDS(QV::Test::missingPython("ezdxf, shapely, osgeo.gdal"));
    ASSERT_FALSE(dxfFixtures().empty());
    std::filesystem::path temporary;
    {
        DxfImportSource source(dxfFixtures() / "parcels.dxf", factorySettings());
        EXPECT_TRUE(source.diagnostics().empty());
        auto layers = source.scan();
        ASSERT_TRUE(layers) << describe(layers.error());
        ASSERT_EQ(layers->size(), 1u);
        EXPECT_EQ((*layers)[0], (SourceLayerInfo{"parcele", "Polygon", "EPSG:3844", 4, {{"cad_id", "String"}}}));
        temporary = source.temporaryFile();
        EXPECT_EQ(temporary.filename().string().rfind("qv-dxf-import-", 0), 0u);
        ASSERT_TRUE(std::filesystem::exists(temporary));
        // A second call converts nothing again.
        ASSERT_TRUE(source.scan());
        EXPECT_EQ(source.temporaryFile(), temporary);
        auto features = source.readLayer({"parcele", "Parcele", 1.0, {{"cad_id", "cad_id", 1.0}}});
        ASSERT_TRUE(features);
        ASSERT_EQ(features->size(), 4u);
        EXPECT_EQ((*features)[2].geometry.parts()[0].size(), 2u);  // the hatch keeps its hole
        EXPECT_EQ((*features)[3].attributes.find("cad_id"), nullptr);
        EXPECT_TRUE(source.diagnostics().empty());
    }
    EXPECT_FALSE(std::filesystem::exists(temporary));

    DxfImportSettings settings = factorySettings();
    settings.epsg = 31700;
    DxfImportSource automatic(dxfFixtures() / "auto.dxf", settings);
    auto layers = automatic.scan();
    ASSERT_TRUE(layers) << describe(layers.error());
    EXPECT_EQ((*layers)[0].sourceAuthority, "EPSG:3844");  // GDAL names the deprecated code's successor
    EXPECT_EQ(automatic.diagnostics(),
              (std::vector<SourceNotice>{{"auto-parcel-layer", 1, "parcels read from 'A_PARCELE', not the configured 'IMOBILE_ACTIVE'"}}));
}

TEST(DxfImportSource, parcelLayerWinsOverLabelLayerAndAnEmptyDrawingConverts) {
    QV_NEEDS(QV::Test::missingPython("ezdxf, shapely, osgeo.gdal"));
    ASSERT_FALSE(dxfFixtures().empty());
    DxfImportSettings settings = factorySettings();
    settings.parcelLayer = "LABEL";  // also a label layer: its outline is a parcel
    settings.autoParcelLayer = false;
    DxfImportSource source(dxfFixtures() / "parcels.dxf", settings);
    auto layers = source.scan();
    ASSERT_TRUE(layers) << describe(layers.error());
    EXPECT_EQ((*layers)[0].featureCount, 1);

    settings.parcelLayer = "NIMIC";
    DxfImportSource empty(dxfFixtures() / "parcels.dxf", settings);
    auto none = empty.scan();
    ASSERT_TRUE(none) << describe(none.error());
    EXPECT_EQ((*none)[0].featureCount, 0);
}

TEST(DxfImportSource, refusalsLeaveNoTemporaryFile) {
    QV_NEEDS(QV::Test::missingPython("ezdxf, shapely, osgeo.gdal"));
    ASSERT_FALSE(dxfFixtures().empty());
    DxfImportSettings zero = factorySettings();
    zero.epsg = 0;
    const struct {
        std::filesystem::path path;
        DxfImportSettings settings;
        ErrorCode code;
        std::string message;  // empty: GDAL's own words
        std::string where;
    } cases[] = {
        {dxfFixtures() / "parcels.dxf", zero, ErrorCode::Invalid, "asserted EPSG code out of range: 0", "DxfToGpkgConverter::convert"},
        {dxfFixtures() / "notdxf.dxf", factorySettings(), ErrorCode::Gdal, "",
         "DxfToGpkgConverter::convert(open " + (dxfFixtures() / "notdxf.dxf").string() + ")"},
        // A GeoJSON file would open in its own driver; only the DXF driver may open a drawing.
        {dxfFixtures() / "ogr-source.geojson", factorySettings(), ErrorCode::Gdal, "",
         "DxfToGpkgConverter::convert(open " + (dxfFixtures() / "ogr-source.geojson").string() + ")"},
        {"/vsicurl/http://127.0.0.1:9/a.dxf", factorySettings(), ErrorCode::Invalid,
         "not a local file: /vsicurl/http://127.0.0.1:9/a.dxf", "DxfToGpkgConverter::convert"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.string());
        DxfImportSource source(c.path, c.settings);
        auto r = source.scan();
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().code, c.code);
        if (!c.message.empty()) {
            EXPECT_EQ(r.error().message, c.message);
        }
        EXPECT_EQ(r.error().where, c.where);
        EXPECT_TRUE(source.temporaryFile().empty());
        EXPECT_FALSE(source.readLayer({"parcele", "P", 1.0, {}}));
    }
}
