#include "export/GpkgExporter.hpp"

#include <cmath>

#include <gtest/gtest.h>

#include "export/DeliverableStager.hpp"
#include "core/Dosare.hpp"
#include "export/GpkgTestKit.hpp"
#include "store/Calc.hpp"
#include "store/SqliteDb.hpp"

namespace QV::Core::Export {

void PrintTo(const GpkgExportStats::Dropped& d, std::ostream* os) {
    *os << d.layer << " FID " << d.fid << " " << d.column << " '" << d.text << "'";
}

namespace {

using Geom::Geometry;
using Geom::Kind;
using Model::AttributeMap;
using Model::AttributeValue;
using Model::Feature;
using QV::Test::Gpkg::sqliteShell;

class VectorCursor final : public Model::IFeatureCursor {
public:
    explicit VectorCursor(std::vector<Feature> features) : features_(std::move(features)) {}
    std::optional<Feature> next() override {
        if (at_ >= features_.size()) return std::nullopt;
        return features_[at_++];
    }

private:
    std::vector<Feature> features_;
    std::size_t at_ = 0;
};

Uuid uuidEndingIn(std::uint8_t first, std::uint8_t last) {
    std::array<std::uint8_t, 16> b{};
    b[0] = first;
    b[15] = last;
    return Uuid::fromBytes(b);
}

Geometry square(double x, double y, double side) {
    return Geometry::fromRings({{{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}, {x, y}}});
}

Feature feature(Uuid id, std::string layer, Geometry geometry, std::vector<std::pair<std::string, AttributeValue>> attrs) {
    AttributeMap map;
    for (auto& [name, value] : attrs) map.set(name, std::move(value));
    return Feature(id, std::move(layer), std::move(geometry), std::move(map), 1, {});
}

// What Python's GDAL reads of a layer: "fid|geometry name|field=value,…" per feature.
std::string readBack(const std::filesystem::path& file, const std::string& layer, const std::string& fields) {
    QV::Test::TempDir dir;
    QV::Test::writeFile(dir / "read.py",
                        "import sys\nfrom osgeo import ogr\n"
                        "ds = ogr.Open(sys.argv[1])\nlyr = ds.GetLayerByName(sys.argv[2])\n"
                        "for f in sorted(lyr, key=lambda f: f.GetFID()):\n"
                        "    g = f.GetGeometryRef()\n"
                        "    vals = ','.join('%s=%s' % (n, f.GetFieldAsString(n) if f.IsFieldSetAndNotNull(n) else 'NULL')"
                        " for n in sys.argv[3].split(',') if n)\n"
                        "    print('%d|%s|%s' % (f.GetFID(), g.GetGeometryName() if g else '-', vals))\n");
    std::string out;
    EXPECT_EQ(QV::Test::runCommand(QV::Test::systemPython() + " '" + (dir / "read.py").string() + "' '" + file.string() +
                                       "' '" + layer + "' '" + fields + "' 2>&1",
                                   &out),
              0)
        << out;
    return out;
}

class GpkgExporterTest : public ::testing::Test {
protected:
    void SetUp() override {
        staged_ = dir_ / "livrabil.gpkg";
        ASSERT_TRUE(DeliverableStager::stage(QV::Test::Gpkg::fixtureTemplate(), staged_));
    }

    Result<GpkgExportStats> run(std::vector<Feature> features, const ExportProgress& progress = {},
                                const Threads::CancelToken& cancel = {}) {
        VectorCursor cursor(std::move(features));
        return GpkgExporter::exportTo(staged_, cursor, calc_, progress, cancel);
    }

    QV::Test::TempDir dir_;
    QV::Test::ScopedEnv root_{"QV_DATA_ROOT", dir_.path().string()};
    std::filesystem::path staged_;
    Calc::ContextCalcul calc_;
};

TEST_F(GpkgExporterTest, numbersFeaturesByUuidWhateverTheCursorOrderPromotesAndSeals) {
    std::vector<Feature> zones = {
        feature(uuidEndingIn(0x90, 1), "ZFPropusa", square(500000, 400000, 10), {{"Cod_SZF", std::string("c")}}),
        // A stored area gives way to the calculated one.
        feature(uuidEndingIn(0x10, 2), "ZFPropusa", square(500020, 400000, 10),
                {{"Cod_SZF", std::string("a")}, {"Arie_ZF", std::string("999")}}),
        feature(uuidEndingIn(0x50, 3), "ZFPropusa", square(500040, 400000, 20), {{"Cod_SZF", std::string("b")}}),
        feature(uuidEndingIn(0x20, 4), "RegulamentLocalUrbanism", {}, {{"Cod_ZF_ZRS", std::string("R1")}}),
    };
    std::string firstOrder;
    for (int order = 0; order < 2; ++order) {
        if (order == 1) {
            ASSERT_TRUE(DeliverableStager::stage(QV::Test::Gpkg::fixtureTemplate(), staged_));
            std::reverse(zones.begin(), zones.end());
        }
        auto stats = run(zones);
        ASSERT_TRUE(stats) << stats.error().message;
        EXPECT_EQ(stats->features, 4u);
        EXPECT_EQ(stats->layers, 2u);
        EXPECT_EQ(stats->path, staged_);
        EXPECT_TRUE(stats->dropped.empty());
        ASSERT_TRUE(GpkgExporter::finish(staged_));

        QV_NEEDS(QV::Test::missingProgram("sqlite3"));
        const auto rows = sqliteShell(staged_, "SELECT fid||' '||Cod_SZF||' '||Arie_ZF FROM ZFPropusa ORDER BY fid;"
                                               "SELECT fid||' '||Cod_ZF_ZRS FROM RegulamentLocalUrbanism;");
        EXPECT_EQ(rows, "1 a 100.0\n2 b 400.0\n3 c 100.0\n1 R1");
        if (order == 0) firstOrder = rows;
        EXPECT_EQ(rows, firstOrder);
        QV::Test::Gpkg::expectSealed(staged_);
    }
    QV_NEEDS(QV::Test::missingPython("osgeo.ogr"));
    EXPECT_EQ(readBack(staged_, "ZFPropusa", ""), "1|MULTIPOLYGON|\n2|MULTIPOLYGON|\n3|MULTIPOLYGON|\n");
    EXPECT_EQ(readBack(staged_, "RegulamentLocalUrbanism", "Cod_ZF_ZRS"), "1|-|Cod_ZF_ZRS=R1\n");
    QV::Test::Gpkg::expectValidGpkg(staged_);
}

TEST_F(GpkgExporterTest, valuesTakeTheirColumnTypesAndWhatAColumnCannotHoldIsKeptAside) {
    struct Case {
        std::string column;
        AttributeValue value;
        std::optional<std::string> detailBefore;  // Revizie_detaliu as the feature filled it
        std::string expected;                      // what Python's GDAL reads, "NULL" for none
        std::string expectedDetail;
        bool dropped;
    };
    using Model::Date;
    const std::vector<Case> cases = {
        {"Revizie", std::string("7"), {}, "7", "NULL", false},
        {"Revizie", std::string(" 7\t"), {}, "7", "NULL", false},
        {"Revizie", std::string("12,5"), {}, "NULL", "12,5", true},
        {"Revizie", std::string("abc"), std::string("pastrat"), "NULL", "pastrat", true},
        {"Revizie", std::string("abc"), std::string("  "), "NULL", "abc", true},
        {"Revizie", std::string(" \t "), {}, "NULL", "NULL", false},
        {"Revizie", std::string("007"), {}, "NULL", "007", true},
        {"Revizie", std::string("99999999999999999999"), {}, "NULL", "99999999999999999999", true},
        {"Revizie", 12.7, {}, "12", "12.7", true},
        {"Revizie", 3.0, {}, "3", "NULL", false},
        // Revizie is a 32-bit column: GDAL clamps what it cannot hold.
        {"Revizie", std::int64_t{5000000000}, {}, "2147483647", "5000000000", true},
        {"Revizie", std::string("-5000000000"), {}, "-2147483648", "-5000000000", true},
        {"Revizie", 3e10, {}, "2147483647", "30000000000", true},
        {"Revizie", std::int64_t{5}, {}, "5", "NULL", false},
        {"Revizie", true, {}, "1", "NULL", false},
        {"Revizie", std::monostate{}, {}, "NULL", "NULL", false},
        {"Denumire", true, {}, "1", "NULL", false},
        {"Denumire", Date{2024, 5, 1}, {}, "2024-05-01", "NULL", false},
        {"Denumire", 0.1, {}, "0.1", "NULL", false},
        {"Data_aprob", std::string("2024-05-01"), {}, "2024/05/01", "NULL", false},
        {"Data_aprob", Date{2025, 3, 7}, {}, "2025/03/07", "NULL", false},
        {"Data_aprob", std::string("01.05.2024"), {}, "NULL", "NULL", true},
        {"Data_aprob", std::string(""), {}, "NULL", "NULL", false},
    };
    std::vector<Feature> features;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        std::vector<std::pair<std::string, AttributeValue>> attrs = {{cases[i].column, cases[i].value},
                                                                     {"NuEInSablon", std::string("x")}};
        if (cases[i].detailBefore) attrs.emplace_back("Revizie_detaliu", *cases[i].detailBefore);
        features.push_back(feature(uuidEndingIn(0, static_cast<std::uint8_t>(i + 1)), "PlanSpatial", {}, attrs));
    }
    // A real column takes "12,5" as 12.5 and leaves letters out (no companion there).
    features.push_back(feature(uuidEndingIn(1, 1), "RegulamentLocalUrbanism", {}, {{"POT", std::string("12,5")}}));
    features.push_back(feature(uuidEndingIn(1, 2), "RegulamentLocalUrbanism", {}, {{"POT", std::string("mult")}}));

    auto stats = run(features);
    ASSERT_TRUE(stats) << stats.error().message;
    std::vector<GpkgExportStats::Dropped> expectedDropped;
    for (std::size_t i = 0; i < cases.size(); ++i)
        if (cases[i].dropped)
            expectedDropped.push_back({"PlanSpatial", static_cast<std::int64_t>(i + 1), cases[i].column,
                                       std::holds_alternative<std::string>(cases[i].value)
                                           ? std::get<std::string>(cases[i].value)
                                           : cases[i].expectedDetail});
    expectedDropped.push_back({"RegulamentLocalUrbanism", 2, "POT", "mult"});
    EXPECT_EQ(stats->dropped, expectedDropped);

    const std::string log = QV::Test::readText(Dosare::FisierulDeLog());
    EXPECT_NE(log.find("GpkgExporter::exportTo value dropped: layer PlanSpatial, column Data_aprob, FID 22, value "
                       "'01.05.2024'"),
              std::string::npos)
        << log;

    QV_NEEDS(QV::Test::missingPython("osgeo.ogr"));
    const auto plan = readBack(staged_, "PlanSpatial", "Revizie,Revizie_detaliu,Denumire,Data_aprob");
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        const std::string line = std::to_string(i + 1) + "|-|";
        const auto at = plan.find("\n" + line);
        const auto start = i == 0 ? plan.find(line) : at + 1;
        ASSERT_NE(start, std::string::npos) << plan;
        const auto row = plan.substr(start, plan.find('\n', start) - start);
        EXPECT_NE(row.find(c.column + "=" + c.expected), std::string::npos) << "case " << i << ": " << row;
        if (c.column == "Revizie") {
            EXPECT_NE(row.find("Revizie_detaliu=" + c.expectedDetail), std::string::npos) << "case " << i << ": " << row;
        }
    }
    EXPECT_EQ(readBack(staged_, "RegulamentLocalUrbanism", "POT"), "1|-|POT=12.5\n2|-|POT=NULL\n");
}

TEST_F(GpkgExporterTest, valuesKeptAsideAreReportedInCursorOrderWhateverTheFids) {
    // Written in FID order, reported in the cursor's: ids ending in 3, 1, 2 are FIDs 3, 1, 2.
    std::vector<Feature> features;
    for (std::uint8_t k : {3, 1, 2})
        features.push_back(feature(uuidEndingIn(0, k), "PlanSpatial", {}, {{"Revizie", "x" + std::to_string(k)}}));
    auto stats = run(features);
    ASSERT_TRUE(stats) << stats.error().message;
    const std::vector<GpkgExportStats::Dropped> expected = {
        {"PlanSpatial", 3, "Revizie", "x3"}, {"PlanSpatial", 1, "Revizie", "x1"}, {"PlanSpatial", 2, "Revizie", "x2"}};
    EXPECT_EQ(stats->dropped, expected);
}

TEST_F(GpkgExporterTest, repeatedUniqueValuesRefuseTheWholeExportBeforeWriting) {
    struct Case {
        std::vector<AttributeValue> ids;
        std::string message;  // empty: the export passes
        std::string detail;
    };
    const std::string s = std::string(1, '\x1F');
    const std::vector<Case> cases = {
        {{std::string("RU1"), std::string("RU1"), std::string("RU2")},
         "a value the template declares UNIQUE repeats: ReglementariUrbanisticePunct.ID_RU x2 (+0 other repeated values)",
         "ReglementariUrbanisticePunct" + s + "ID_RU" + s + "RU1" + s + "2" + s + "0"},
        {{std::monostate{}, std::monostate{}}, "", ""},
        {{std::string(""), std::string("")},
         "a value the template declares UNIQUE repeats: ReglementariUrbanisticePunct.ID_RU x2 (+0 other repeated values)",
         "ReglementariUrbanisticePunct" + s + "ID_RU" + s + "" + s + "2" + s + "0"},
        {{std::string("b"), std::string("a"), std::string("b"), std::string("a"), std::int64_t{7}, std::string("7"),
          std::string("7")},
         "a value the template declares UNIQUE repeats: ReglementariUrbanisticePunct.ID_RU x3 (+2 other repeated values)",
         "ReglementariUrbanisticePunct" + s + "ID_RU" + s + "7" + s + "3" + s + "2"},
        {{std::string("z"), std::string("y"), std::string("z"), std::string("y")},
         "a value the template declares UNIQUE repeats: ReglementariUrbanisticePunct.ID_RU x2 (+1 other repeated values)",
         "ReglementariUrbanisticePunct" + s + "ID_RU" + s + "y" + s + "2" + s + "1"},
    };
    for (std::size_t c = 0; c < cases.size(); ++c) {
        ASSERT_TRUE(DeliverableStager::stage(QV::Test::Gpkg::fixtureTemplate(), staged_));
        std::vector<Feature> features = {feature(uuidEndingIn(9, 9), "ZFPropusa", square(0, 0, 1), {})};
        for (std::size_t i = 0; i < cases[c].ids.size(); ++i)
            features.push_back(feature(uuidEndingIn(1, static_cast<std::uint8_t>(i)), "ReglementariUrbanisticePunct",
                                       Geometry::fromPoint({1.0 * i, 0}), {{"ID_RU", cases[c].ids[i]}}));
        auto stats = run(features);
        QV_NEEDS(QV::Test::missingProgram("sqlite3"));
        const auto count = sqliteShell(staged_, "SELECT (SELECT count(*) FROM ZFPropusa)+(SELECT count(*) FROM "
                                                "ReglementariUrbanisticePunct);");
        if (cases[c].message.empty()) {
            ASSERT_TRUE(stats) << "case " << c << ": " << stats.error().message;
            EXPECT_EQ(count, std::to_string(features.size()));
            continue;
        }
        ASSERT_FALSE(stats) << "case " << c;
        EXPECT_EQ(stats.error().codeNumber(), 24);
        EXPECT_EQ(stats.error().message, cases[c].message) << "case " << c;
        EXPECT_EQ(stats.error().subiect, cases[c].detail) << "case " << c;
        EXPECT_EQ(stats.error().where, "GpkgExporter::exportTo");
        EXPECT_FALSE(stats.error().nativeCode);
        EXPECT_EQ(count, "0") << "case " << c;
    }
}

TEST_F(GpkgExporterTest, cancelBetweenLayersRollsBackEverythingOfTheRun) {
    Threads::CancelSource source;
    std::vector<std::uint64_t> seen;
    auto progress = [&](std::uint64_t done, std::uint64_t, std::string_view) {
        seen.push_back(done);
        source.cancel();  // read before the next layer, not between the features of this one
    };
    auto stats = run({feature(uuidEndingIn(1, 1), "ZFPropusa", square(0, 0, 1), {}),
                      feature(uuidEndingIn(1, 2), "ZFPropusa", square(2, 0, 1), {}),
                      feature(uuidEndingIn(1, 3), "PlanSpatial", square(0, 0, 5), {})},
                     progress, source.token());
    ASSERT_FALSE(stats);
    EXPECT_EQ(stats.error().codeNumber(), 11);
    EXPECT_EQ(stats.error().message, "export cancelled");
    EXPECT_EQ(seen, (std::vector<std::uint64_t>{1, 2}));
    QV_NEEDS(QV::Test::missingProgram("sqlite3"));
    EXPECT_EQ(sqliteShell(staged_, "SELECT (SELECT count(*) FROM ZFPropusa)+(SELECT count(*) FROM PlanSpatial);"), "0");
}

TEST_F(GpkgExporterTest, unknownLayersAreSkippedButCountedInTheProgressTotal) {
    std::vector<std::pair<std::uint64_t, std::uint64_t>> seen;
    auto stats = run({feature(uuidEndingIn(1, 1), "StratNecunoscut", square(0, 0, 1), {}),
                      feature(uuidEndingIn(1, 2), "ZFExistenta", square(0, 0, 1), {}),
                      feature(uuidEndingIn(1, 3), "ZFExistenta", {}, {})},
                     [&](std::uint64_t done, std::uint64_t total, std::string_view phase) {
                         EXPECT_EQ(phase, "export");
                         seen.emplace_back(done, total);
                     });
    ASSERT_TRUE(stats) << stats.error().message;
    EXPECT_EQ(stats->layers, 1u);
    EXPECT_EQ(stats->features, 2u);
    EXPECT_EQ(seen, (std::vector<std::pair<std::uint64_t, std::uint64_t>>{{1, 3}, {2, 3}}));
    QV_NEEDS(QV::Test::missingPython("osgeo.ogr"));
    EXPECT_EQ(readBack(staged_, "ZFExistenta", ""), "1|MULTIPOLYGON|\n2|-|\n");
}

TEST_F(GpkgExporterTest, unopenableFileIsAGdalErrorNamingThePath) {
    VectorCursor cursor({});
    const auto missing = dir_ / "lipsa.gpkg";
    auto stats = GpkgExporter::exportTo(missing, cursor, calc_, {}, {});
    ASSERT_FALSE(stats);
    EXPECT_EQ(stats.error().codeNumber(), 3);
    EXPECT_EQ(stats.error().where, "GpkgExporter::exportTo(open " + missing.string() + ")");
    EXPECT_FALSE(stats.error().message.empty());
}

TEST(GpkgExporter, finishLeavesOneRollbackJournalFile) {
    QV::Test::TempDir dir;
    const auto file = dir / "wal.gpkg";
    auto db = Store::SqliteDb::open(file, Store::SqliteDb::OpenMode::ReadWriteCreate);
    ASSERT_TRUE(db);
    ASSERT_TRUE(db->exec("PRAGMA journal_mode=WAL; CREATE TABLE t (v); INSERT INTO t VALUES (1);"));
    ASSERT_TRUE(std::filesystem::exists(file.string() + "-wal"));
    // A crashed writer leaves the write-ahead log behind.
    const auto wal = QV::Test::readFile(file.string() + "-wal");
    db = Store::SqliteDb();
    QV::Test::writeFile(file.string() + "-wal", std::string(wal.begin(), wal.end()));
    ASSERT_TRUE(GpkgExporter::finish(file));
    QV::Test::Gpkg::expectSealed(file);
    EXPECT_EQ(sqliteShell(file, "SELECT v FROM t;"), "1");
}

TEST(GpkgExporter, parseNumberFollowsTheNumberTextRules) {
    const std::vector<std::pair<std::string, std::optional<double>>> cases = {
        {"7", 7.0},           {" 7 ", 7.0},        {"12,5", 12.5},       {"-3.25", -3.25}, {"+4", 4.0},
        {"1e3", 1000.0},      {"2.5E-1", 0.25},    {"0", 0.0},           {"0.5", 0.5},     {"-0.5", -0.5},
        {"007", std::nullopt}, {"-01", std::nullopt}, {"", std::nullopt}, {" \t\r\n\f\v", std::nullopt},
        {"abc", std::nullopt}, {"1,2,3", std::nullopt}, {"1 2", std::nullopt}, {"e5", std::nullopt},
        {".", std::nullopt},   {"1e", std::nullopt},  {"0x10", std::nullopt},
        {"9223372036854775807", 9223372036854775807.0},
        {"9223372036854775808", std::nullopt}, {"-9223372036854775809", std::nullopt},
        {"1e400", std::nullopt}, {"nan", std::nullopt}, {"inf", std::nullopt},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(GpkgExporter::parseNumber(text), expected) << "'" << text << "'";
}

TEST(GpkgExporter, valueTextsAndPromotion) {
    const std::vector<std::pair<AttributeValue, std::optional<std::string>>> texts = {
        {std::monostate{}, std::nullopt},     {std::string("x"), "x"},        {std::int64_t{-42}, "-42"},
        {0.1, "0.10000000000000001"},         {true, "1"},                    {false, "0"},
        {Model::Date{987, 3, 4}, "0987-03-04"},
    };
    for (const auto& [value, text] : texts) EXPECT_EQ(GpkgExporter::valueText(value), text);

    struct Promotion {
        Geometry in;
        std::optional<Kind> target;
        Kind kind;
        std::size_t parts;
    };
    const Geometry multi = Geometry::collect(Kind::MultiPolygon, {square(0, 0, 1), square(2, 0, 1)});
    const std::vector<Promotion> promotions = {
        {square(0, 0, 1), Kind::MultiPolygon, Kind::MultiPolygon, 1},
        {Geometry::fromPoint({1, 2}), Kind::MultiPoint, Kind::MultiPoint, 1},
        {Geometry::fromLine({{0, 0}, {1, 1}}), Kind::MultiLineString, Kind::MultiLineString, 1},
        {square(0, 0, 1), std::nullopt, Kind::Polygon, 1},
        {square(0, 0, 1), Kind::MultiLineString, Kind::Polygon, 1},
        {multi, std::nullopt, Kind::MultiPolygon, 2},
        {Geometry(Kind::Polygon, {}), Kind::MultiPolygon, Kind::Polygon, 0},
    };
    for (std::size_t i = 0; i < promotions.size(); ++i) {
        const auto out = GpkgExporter::promoteToLayerKind(promotions[i].in, promotions[i].target);
        EXPECT_EQ(out.kind(), promotions[i].kind) << i;
        EXPECT_EQ(out.parts().size(), promotions[i].parts) << i;
        if (promotions[i].parts == 1) {
            EXPECT_EQ(out.parts()[0], promotions[i].in.parts()[0]) << i;
        }
    }
}

TEST(VersionTable, rowFromPinsChoosesTheTableByKitVersion) {
    struct Case {
        std::string line, version;
        std::optional<std::string> table;
    };
    const std::vector<Case> cases = {
        {"kit", "3.1.0", "sys__versiune"}, {"kit", "3.1", "sys__versiune"}, {"kit", "4", "sys__versiune"},
        {"kit", "v4.0", "sys__versiune"},  {"kit", "3", "__versiune"},      {"kit", "3.0.9", "__versiune"},
        {"kit", "3.0.2", "__versiune"},    {"kit", "2.7", "__versiune"},    {"kit", "", "__versiune"},
        {"Kit", "3.1", std::nullopt},      {"", "3.1", std::nullopt},       {"quorvia", "4", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto row = VersionTable::rowFromPins(c.line, c.version, "2025-03-07", "PUZ");
        ASSERT_EQ(row.has_value(), c.table.has_value()) << c.line << " " << c.version;
        if (row) {
            EXPECT_EQ(*row, (VersionRow{c.version, "2025-03-07", "PUZ", *c.table}));
        }
    }
}

TEST(VersionTable, writeLeavesExactlyOneVersionTableWithOneRow) {
    for (const std::string version : {"3.1.0", "3.0.2"}) {
        QV::Test::TempDir dir;
        const auto staged = dir / "livrabil.gpkg";
        ASSERT_TRUE(DeliverableStager::stage(QV::Test::Gpkg::fixtureTemplate(), staged));
        const auto row = VersionTable::rowFromPins("kit", version, "2025-03-07", "PATJ");
        ASSERT_TRUE(row);
        ASSERT_TRUE(VersionTable::write(staged, *row));
        // Written twice, it still holds one table with one row.
        ASSERT_TRUE(VersionTable::write(staged, *row));
        QV_NEEDS(QV::Test::missingProgram("sqlite3"));
        EXPECT_EQ(sqliteShell(staged, "SELECT name FROM sqlite_master WHERE name LIKE '%versiune';"
                                      "SELECT table_name||' '||data_type||' '||srs_id FROM gpkg_contents WHERE "
                                      "table_name LIKE '%versiune';"
                                      "SELECT table_name||' '||feature_count FROM gpkg_ogr_contents WHERE "
                                      "table_name LIKE '%versiune';"
                                      "SELECT fid||' '||versiune||' '||tip||' '||data FROM \"" + row->table + "\";"),
                  row->table + "\n" + row->table + " attributes 0\n" + row->table + " 1\n1 " + version +
                      " PATJ 2025-03-07")
            << version;
        QV::Test::Gpkg::expectValidGpkg(staged);
    }
}

}  // namespace
}  // namespace QV::Core::Export
