#include "export/QgisStyles.hpp"

#include <gtest/gtest.h>

#include "export/DeliverableStager.hpp"
#include "export/GpkgTestKit.hpp"
#include "store/SqliteDb.hpp"

namespace QV::Core::Export {
namespace {

using QV::Test::Gpkg::sqliteShell;

// Reads the styles back from the GeoPackage, checks the document with Python's XML parser and
// evaluates the housing-variant patterns of its classification expression with Python's regular
// expressions on the subzone types a planner writes.
constexpr const char* kReadStylesPy = R"PY(
import re, sqlite3, sys
import xml.etree.ElementTree as ET
db = sqlite3.connect(sys.argv[1])
rows = db.execute("SELECT id, f_table_name, f_geometry_column, styleName, styleQML, useAsDefault, description FROM layer_styles ORDER BY id").fetchall()
for r in rows:
    print(r[0], r[1], r[2], r[3], r[5], r[6])
assert len({r[4] for r in rows}) == 1
qml = rows[0][4]
open(sys.argv[2], "w", encoding="utf-8").write(qml)
renderer = ET.fromstring(qml.split("\n", 1)[1]).find("renderer-v2")
cats = renderer.find("categories").findall("category")
print(len(cats), " ".join(c.get("value") for c in cats))
symbols = renderer.find("symbols").findall("symbol")
for i in (0, 5, 6, 7, 11):
    opts = {o.get("name"): o.get("value") for o in symbols[i].find("layer").find("Option").findall("Option")}
    print(i, cats[i].get("label"), opts["color"], opts["outline_color"], opts["outline_width"], opts["style"])
expr = renderer.get("attr")
pats = [p.replace("''", "'") for p in re.findall(r"'(\(\^\|(?:[^']|'')*)'\)", expr)]
semi, col, ind = pats[0], pats[1], pats[2]
def variant(tip):
    t = tip.lower()
    for ch in ("\u021b", "\u0163", "\u021a", "\u0162"):
        t = t.replace(ch, "t")
    if re.search(semi, t): return "semicolective"
    if re.search(col, t) and not re.search(ind, t): return "colective"
    if re.search(ind, t) and not re.search(col, t): return "individuale"
    return re.search(r"ELSE '([a-z]*)' END\)", expr).group(1)
for tip in sys.argv[3:]:
    print(tip + " -> " + variant(tip))
)PY";

TEST(QgisStyle, zoneLayersGetOneDefaultStyleEachAndEarlierStylesGo) {
    QV::Test::TempDir dir;
    const auto staged = dir / "livrabil.gpkg";
    ASSERT_TRUE(DeliverableStager::stage(QV::Test::Gpkg::fixtureTemplate(), staged));
    auto written = QgisStyle::writeLayerStyles(staged);
    ASSERT_TRUE(written) << written.error().message;
    EXPECT_EQ(*written, 2);

    QV_NEEDS(QV::Test::missingProgram("sqlite3"));
    EXPECT_EQ(sqliteShell(staged, "SELECT count(*) FROM gpkg_contents WHERE table_name='layer_styles' AND "
                                  "data_type='attributes' AND identifier='layer_styles' AND srs_id=0;"
                                  "SELECT feature_count FROM gpkg_ogr_contents WHERE table_name='layer_styles';"
                                  "SELECT count(*) FROM layer_styles WHERE ui IS NULL AND styleSLD='' AND owner='' "
                                  "AND update_time LIKE '____-__-__T__:__:__.___Z';"),
              "1\n2\n2");

    QV_NEEDS(QV::Test::missingPython("osgeo.ogr"));
    QV::Test::writeFile(dir / "styles.py", kReadStylesPy);
    std::string out;
    ASSERT_EQ(QV::Test::runCommand(QV::Test::systemPython() + " '" + (dir / "styles.py").string() + "' '" +
                                       staged.string() + "' '" + (dir / "style.qml").string() +
                                       "' 'locuințe semi-colective' 'Locuinte SEMI colective' 'semicolectivă' "
                                       "'locuințe cu puține apartamente' 'Locuințe colective' 'locuinte individuale' "
                                       "'individuale și colective' '' 'colectivitate' 'mixt' 2>&1",
                                   &out),
              0)
        << out;
    EXPECT_EQ(out,
              "1 ZFExistenta geom ZFExistenta 1 Quorvia, Ordinul 1022\n"
              "2 ZFPropusa geom ZFPropusa 1 Quorvia, Ordinul 1022\n"
              "20 ZF01 ZF02 ZF03 ZF04 ZF05 ZF06:rutiera ZF07 ZF08 ZF09 ZF10 ZF11:individuale ZF11:semicolective "
              "ZF11:colective ZF12 ZF13 ZF14 ZF15 ZF16 ZF17 ZF18\n"
              "0 ZF01 Zonă aflată permanent sub ape 62,95,126,255 35,35,35,255 0.26 solid\n"
              "5 ZF06 Căi de comunicație rutieră și amenajări aferente 76,76,76,255 35,35,35,255 0.26 solid\n"
              "6 ZF07 Zonă centrală (poate include mai multe zone funcționale) 164,0,0,0 164,0,0,255 0.6 no\n"
              "7 ZF08 Zonă mixtă 154,160,166,255 35,35,35,255 0.26 b_diagonal\n"
              "11 ZF11 Zonă locuințe semicolective sau cu puține apartamente și funcțiuni complementare "
              "249,193,44,255 35,35,35,255 0.26 solid\n"
              "locuințe semi-colective -> semicolective\n"
              "Locuinte SEMI colective -> semicolective\n"
              "semicolectivă -> semicolective\n"
              "locuințe cu puține apartamente -> semicolective\n"
              "Locuințe colective -> colective\n"
              "locuinte individuale -> individuale\n"
              "individuale și colective -> individuale\n"
              " -> individuale\n"
              "colectivitate -> individuale\n"
              "mixt -> individuale\n");

    QV_NEEDS(QV::Test::missingProgram("xmllint"));
    std::string lint;
    EXPECT_EQ(QV::Test::runCommand("xmllint --noout '" + (dir / "style.qml").string() + "' 2>&1", &lint), 0) << lint;
    QV::Test::Gpkg::expectValidGpkg(staged);
}

TEST(QgisStyle, withoutZoneLayersTheTableIsStillMadeAndRegistered) {
    QV::Test::TempDir dir;
    const auto file = dir / "fara-zone.gpkg";
    {
        auto db = Store::SqliteDb::open(file, Store::SqliteDb::OpenMode::ReadWriteCreate);
        ASSERT_TRUE(db);
        ASSERT_TRUE(db->exec(
            "CREATE TABLE gpkg_contents (table_name TEXT PRIMARY KEY, data_type TEXT, identifier TEXT, description TEXT,"
            " srs_id INTEGER);"
            "CREATE TABLE gpkg_geometry_columns (table_name TEXT, column_name TEXT);"
            "CREATE TABLE gpkg_ogr_contents (table_name TEXT PRIMARY KEY, feature_count INTEGER);"
            "CREATE TABLE layer_styles (id INTEGER PRIMARY KEY, styleName TEXT); INSERT INTO layer_styles VALUES (7,'x');"
            "INSERT INTO gpkg_contents VALUES ('layer_styles','attributes','layer_styles','',0),"
            "('PlanSpatial','features','PlanSpatial','',3844);"
            "INSERT INTO gpkg_geometry_columns VALUES ('PlanSpatial','geom');"
            "INSERT INTO gpkg_ogr_contents VALUES ('layer_styles',1);"));
    }
    auto written = QgisStyle::writeLayerStyles(file);
    ASSERT_TRUE(written) << written.error().message;
    EXPECT_EQ(*written, 0);
    QV_NEEDS(QV::Test::missingProgram("sqlite3"));
    EXPECT_EQ(sqliteShell(file, "SELECT count(*) FROM layer_styles;"
                                "SELECT count(*) FROM gpkg_contents WHERE table_name='layer_styles';"
                                "SELECT feature_count FROM gpkg_ogr_contents WHERE table_name='layer_styles';"),
              "0\n1\n0");
}

TEST(QgisStyle, missingFileIsAnSqliteErrorAndCreatesNothing) {
    QV::Test::TempDir dir;
    auto written = QgisStyle::writeLayerStyles(dir / "lipsa.gpkg");
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().codeNumber(), 2);
    EXPECT_FALSE(std::filesystem::exists(dir / "lipsa.gpkg"));
}

TEST(QgisStyle, textsAreEscapedForXmlAndQuotedForExpressions) {
    const std::vector<std::pair<std::string, std::string>> xml = {
        {"a&b", "a&amp;b"}, {"<x>", "&lt;x&gt;"}, {"\"'", "&quot;&apos;"}, {"ț", "ț"}, {"", ""}};
    for (const auto& [in, out] : xml) EXPECT_EQ(QgisStyle::escapeXml(in), out);
    EXPECT_EQ(QgisStyle::quoteLiteral("it's"), "'it''s'");
    EXPECT_EQ(QgisStyle::optionXml("a&b", "x\"y"), "<Option type=\"QString\" value=\"x&quot;y\" name=\"a&amp;b\"/>");

    // The classification expression reaches the document escaped, and maps ZF06 to its default row.
    const auto expression = QgisStyle::categoryExpression();
    EXPECT_NE(expression.find(" WHEN \"Cod_ZF\" = 'ZF06' THEN 'ZF06:rutiera'"), std::string::npos);
    EXPECT_EQ(expression.rfind(" ELSE \"Cod_ZF\" END"), expression.size() - std::string_view(" ELSE \"Cod_ZF\" END").size());
    const auto document = QgisStyle::categorizedXml(expression);
    EXPECT_EQ(document.rfind("<!DOCTYPE qgis PUBLIC 'http://mrcc.com/qgis.dtd' 'SYSTEM'>\n<qgis version=\"3.40.6-Bratislava\" "
                             "styleCategories=\"Symbology\"><renderer-v2 type=\"categorizedSymbol\"",
                             0),
              0u);
    EXPECT_NE(document.find("attr=\"CASE WHEN &quot;Cod_ZF&quot; = &apos;ZF11&apos;"), std::string::npos);
    EXPECT_EQ(document.back(), '\n');
    QgisStyle::Category withAmpersand{"K", "ZF99", "", "ZF99 A & B", "umplere", {}, {}};
    EXPECT_NE(QgisStyle::fillSymbolXml(3, withAmpersand).find("value=\"154,160,166,255\" name=\"color\""),
              std::string::npos);
}

}  // namespace
}  // namespace QV::Core::Export
