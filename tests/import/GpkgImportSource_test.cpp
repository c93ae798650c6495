#include "import/GpkgImportSource.hpp"

#include <cctype>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "import/ImportFixtures.hpp"
#include "support/CrossCheck.hpp"
#include "support/TestSupport.hpp"

using namespace QV::Core;
using namespace QV::Core::Import;
using Model::AttributeValue;

namespace {

LayerMapping identity(const std::string& layer, std::vector<std::pair<std::string, std::string>> columns) {
    LayerMapping m{layer, layer, 1.0, {}};
    for (auto& [s, t] : columns) m.columns.push_back({s, t, 1.0});
    return m;
}

const SourceLayerInfo* findLayer(const std::vector<SourceLayerInfo>& layers, const std::string& name) {
    for (const auto& l : layers)
        if (l.name == name) return &l;
    return nullptr;
}

}  // namespace

TEST(GpkgImportSource, inventoryEqualsOgrinfo) {
    QV_NEEDS(QV::Test::missingPython("osgeo.ogr"));
    const auto dir = QV::Test::importFixtures();
    ASSERT_FALSE(dir.empty());
    GpkgImportSource source(dir / "sources.gpkg");
    auto layers = source.scan();
    ASSERT_TRUE(layers) << describe(layers.error());

    // Our own reading of the cases that matter, then ogrinfo's reading of all of it.
    ASSERT_NE(findLayer(*layers, "tabel"), nullptr);
    EXPECT_EQ(findLayer(*layers, "tabel")->geometryTypeName, "None");
    EXPECT_EQ(findLayer(*layers, "tabel")->sourceAuthority, "");
    EXPECT_EQ(findLayer(*layers, "fara_crs")->sourceAuthority, "");
    // GDAL names a deprecated code by its successor: EPSG:31700 reads as Stereo 70.
    EXPECT_EQ(findLayer(*layers, "zone31700")->sourceAuthority, "EPSG:3844");
    EXPECT_EQ(findLayer(*layers, "parcele4326")->sourceAuthority, "EPSG:4326");
    EXPECT_EQ(findLayer(*layers, "ZFPropusa")->sourceAuthority, "EPSG:3844");

    QV_NEEDS(QV::Test::missingProgram("ogrinfo"));
    std::string out;
    ASSERT_EQ(QV::Test::runCommand("ogrinfo -so -al -ro '" + (dir / "sources.gpkg").string() + "'", &out), 0);
    std::vector<SourceLayerInfo> expected;
    std::istringstream in(out);
    std::string line;
    // (No std::regex: GCC 12 warns inside it under the sanitizers.)
    const std::string idStart = "    ID[\"";
    while (std::getline(in, line)) {
        if (line.rfind("Layer name: ", 0) == 0) {
            expected.push_back({line.substr(12), "", "", 0, {}});
        } else if (expected.empty()) {
            continue;
        } else if (line.rfind("Geometry: ", 0) == 0) {
            expected.back().geometryTypeName = line.substr(10);
        } else if (line.rfind("Feature Count: ", 0) == 0) {
            expected.back().featureCount = std::stoll(line.substr(15));
        } else if (line.rfind(idStart, 0) == 0 && line.size() > idStart.size() + 2 && line.ends_with("]]")) {
            // The top-level ID of the WKT: `    ID["EPSG",3844]]`.
            std::string inner = line.substr(idStart.size(), line.size() - idStart.size() - 2);
            const auto quote = inner.find("\",");
            if (quote != std::string::npos) expected.back().sourceAuthority = inner.substr(0, quote) + ":" + inner.substr(quote + 2);
        } else if (const auto colon = line.find(": "); colon != std::string::npos && line.find("Column =") == std::string::npos &&
                                                        line.find(' ') > colon && line.ends_with(")")) {
            // `name: Type (width.precision)` or `name: Type(SubType) (width.precision)`.
            std::string type = line.substr(colon + 2, line.find(' ', colon + 2) - colon - 2);
            type = type.substr(0, type.find('('));
            if (!type.empty() && std::isalpha(static_cast<unsigned char>(type[0])))  // not "Extent: (..."
                expected.back().columns.push_back({line.substr(0, colon), type});
        }
    }
    ASSERT_EQ(expected.size(), 7u) << out;
    EXPECT_EQ(*layers, expected) << out;
}

TEST(GpkgImportSource, readsTypedValuesUnderTheTargetColumns) {
    QV_NEEDS(QV::Test::missingPython("osgeo.ogr"));
    const auto dir = QV::Test::importFixtures();
    ASSERT_FALSE(dir.empty());
    GpkgImportSource source(dir / "sources.gpkg");
    LayerMapping m = identity("zone31700", {{"Cod_ZF", "cod"}, {"Nivel", "nivel"}, {"Mare", "mare"}, {"Arie", "arie"},
                                            {"Activ", "activ"}, {"Data_aprob", "data"}, {"Stamp", "stamp"},
                                            {"Nota", "nota"}, {"NuExista", "x"}, {"Cod_ZF", ""}});
    m.targetLayer = "ZFPropusa";
    auto features = source.readLayer(m);
    ASSERT_TRUE(features) << describe(features.error());
    ASSERT_EQ(features->size(), 3u);

    const auto& first = (*features)[0];
    EXPECT_EQ(first.layer, "ZFPropusa");
    EXPECT_EQ(first.generation, 0u);
    EXPECT_EQ(first.contentHash, (std::array<std::uint8_t, 32>{}));
    EXPECT_EQ(first.geometry.kind(), Geom::Kind::Polygon);
    ASSERT_EQ(first.geometry.parts().size(), 1u);
    EXPECT_EQ(first.geometry.parts()[0][0][2], (Geom::Point{585020, 325020}));
    const std::pair<const char*, AttributeValue> values[] = {
        {"cod", std::string("L1")},   {"nivel", std::int64_t{3}},   {"mare", std::int64_t{9000000000}},
        {"arie", 120.5},              {"activ", true},               {"data", Model::Date{2024, 3, 5}},
        {"stamp", std::string("2024/03/05 10:11:12+00")},           {"nota", std::string("None")},
    };
    for (const auto& [name, value] : values) {
        ASSERT_NE(first.attributes.find(name), nullptr) << name;
        EXPECT_EQ(*first.attributes.find(name), value) << name;
    }
    EXPECT_EQ(first.attributes.size(), 8u);

    // Null fields are left out, not stored as nulls; a feature without geometry is still read.
    EXPECT_TRUE((*features)[1].attributes.empty());
    EXPECT_EQ(*(*features)[2].attributes.find("activ"), AttributeValue(false));
    EXPECT_TRUE((*features)[2].geometry.isEmpty());
    EXPECT_EQ((*features)[2].geometry.kind(), Geom::Kind::Polygon);

    // Each read gives new identities.
    auto again = source.readLayer(m);
    ASSERT_TRUE(again);
    EXPECT_NE((*again)[0].uuid, first.uuid);
    EXPECT_EQ((*again)[0].attributes, first.attributes);
    EXPECT_TRUE(source.diagnostics().empty());
}

TEST(GpkgImportSource, geometryEdgeCasesAndColumnOverlap) {
    QV_NEEDS(QV::Test::missingPython("osgeo.ogr"));
    const auto dir = QV::Test::importFixtures();
    ASSERT_FALSE(dir.empty());
    GpkgImportSource source(dir / "sources.gpkg");

    auto lines = source.readLayer(identity("linii3d", {}));
    ASSERT_TRUE(lines) << describe(lines.error());
    EXPECT_EQ((*lines)[0].geometry, Geom::Geometry::fromLine({{500000, 400000}, {500005, 400005}}));

    auto table = source.readLayer(identity("tabel", {{"Nume", "Nume"}}));
    ASSERT_TRUE(table);
    ASSERT_EQ(table->size(), 2u);
    EXPECT_TRUE((*table)[0].geometry.isEmpty());
    EXPECT_EQ(*(*table)[1].attributes.find("Nume"), AttributeValue(std::string("doi")));

    // Two columns onto one target: the later wins when set, the earlier stays when it is null.
    auto overlap = source.readLayer(identity("zone31700", {{"Cod_ZF", "t"}, {"Nota", "t"}}));
    ASSERT_TRUE(overlap);
    EXPECT_EQ(*(*overlap)[0].attributes.find("t"), AttributeValue(std::string("None")));
    EXPECT_EQ(*(*overlap)[2].attributes.find("t"), AttributeValue(std::string("text")));
    auto overlap2 = source.readLayer(identity("zone31700", {{"Nota", "t"}, {"Cod_ZF", "t"}}));
    ASSERT_TRUE(overlap2);
    EXPECT_EQ(*(*overlap2)[0].attributes.find("t"), AttributeValue(std::string("L1")));

    auto collection = source.readLayer(identity("colectie", {}));
    ASSERT_FALSE(collection);
    EXPECT_EQ(collection.error().code, ErrorCode::Parse);
    EXPECT_EQ(collection.error().where, "parseWkb");
}

TEST(GpkgImportSource, refusals) {
    QV_NEEDS(QV::Test::missingPython("osgeo.ogr"));
    const auto dir = QV::Test::importFixtures();
    ASSERT_FALSE(dir.empty());
    QV::Test::TempDir tmp;
    QV::Test::writeFile(tmp / "not.gpkg", "just some text, no database");
    std::filesystem::create_directory(tmp / "folder.gpkg");
    const auto csv = tmp / "table.csv";
    QV::Test::writeFile(csv, "a,b\n1,2\n");

    struct Case {
        std::string path;
        ErrorCode code;
        std::string messageStart;  // empty: GDAL's own words
    } cases[] = {
        {"/vsicurl/http://127.0.0.1:9/x.gpkg", ErrorCode::Invalid, "not a local file: /vsicurl/"},
        {"PG:dbname=quorvia", ErrorCode::Invalid, "file not found: PG:dbname=quorvia"},
        {"WFS:http://127.0.0.1:9/wfs", ErrorCode::Invalid, "file not found: WFS:"},
        {(tmp / "missing.gpkg").string(), ErrorCode::Invalid, "file not found: "},
        {(tmp / "folder.gpkg").string(), ErrorCode::Invalid, "not a regular file: "},
        {"", ErrorCode::Invalid, "no file given to import"},
        {(tmp / "not.gpkg").string(), ErrorCode::Gdal, ""},
        // A readable file of another driver is not opened: only the GeoPackage driver is allowed.
        {csv.string(), ErrorCode::Gdal, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        GpkgImportSource source(c.path);
        auto scanned = source.scan();
        ASSERT_FALSE(scanned);
        EXPECT_EQ(scanned.error().code, c.code);
        if (!c.messageStart.empty()) {
            EXPECT_EQ(scanned.error().message.rfind(c.messageStart, 0), 0u) << scanned.error().message;
        }
        EXPECT_EQ(scanned.error().where.rfind("GpkgImportSource::scan", 0), 0u);
        if (c.code == ErrorCode::Gdal) {
            EXPECT_EQ(scanned.error().where, "GpkgImportSource::scan(open " + c.path + ")");
        }
        auto read = source.readLayer(identity("x", {}));
        ASSERT_FALSE(read);
        EXPECT_EQ(read.error().code, c.code);
    }

    // A geometry blob cut short: the read fails, it does not answer a feature without geometry.
    GpkgImportSource truncated(dir / "truncated.gpkg");
    auto cut = truncated.readLayer(identity("zone", {{"Cod_ZF", "Cod_ZF"}}));
    ASSERT_FALSE(cut);
    EXPECT_EQ(cut.error().code, ErrorCode::Gdal);
    EXPECT_EQ(cut.error().where, "GpkgImportSource::readLayer(read feature)");
    EXPECT_NE(cut.error().message.find("geometry"), std::string::npos) << cut.error().message;

    GpkgImportSource good(dir / "sources.gpkg");
    auto missing = good.readLayer(identity("nu_exista", {}));
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), Error(ErrorCode::NotFound, "source layer not found: nu_exista", "GpkgImportSource::readLayer"));

    // GDAL opens a GeoPackage without any layer only for writing; read-only it is refused, which
    // for an import is as good as an empty inventory and says more.
    GpkgImportSource empty(dir / "empty.gpkg");
    auto none = empty.scan();
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error().code, ErrorCode::Gdal);
}
