#include "export/DeliverableStager.hpp"

#include <gtest/gtest.h>

#include "export/GpkgTestKit.hpp"
#include "store/SqliteDb.hpp"

namespace QV::Core::Export {
namespace {

using QV::Test::Gpkg::sqliteShell;

TEST(DeliverableStager, fixtureKeepsStructureVersionAndSystemTablesAndEmptiesData) {
    QV::Test::TempDir dir;
    const auto staged = dir / "nested" / "folder" / "livrabil.gpkg";
    ASSERT_TRUE(DeliverableStager::stage(QV::Test::Gpkg::fixtureTemplate(), staged));

    QV_NEEDS(QV::Test::missingProgram("sqlite3"));
    // "_aux" is gone with its registry rows; "__versiune", "sys__…" and "layer_styles" keep rows.
    EXPECT_EQ(sqliteShell(staged, "SELECT count(*) FROM sqlite_master WHERE name='_aux';"
                                  "SELECT count(*) FROM gpkg_contents WHERE table_name='_aux';"
                                  "SELECT count(*) FROM gpkg_geometry_columns WHERE table_name='_aux';"
                                  "SELECT count(*) FROM gpkg_extensions WHERE table_name='_aux';"
                                  "SELECT versiune||'|'||tip FROM __versiune;"
                                  "SELECT valoare FROM sys__quorvia_template;"
                                  "SELECT f_table_name FROM layer_styles;"
                                  "SELECT count(*) FROM ZFPropusa;"
                                  "SELECT count(*) FROM RegulamentLocalUrbanism;"
                                  "SELECT count(*) FROM sqlite_sequence;"),
              "0\n0\n0\n0\n2.7|PUZ\nmake-rulepacks.py\nZFPropusa\n0\n0\n0");
    // Emptied tables keep their columns and constraints.
    EXPECT_EQ(sqliteShell(staged, "SELECT sql FROM sqlite_master WHERE name='ReglementariUrbanisticePunct';"),
              sqliteShell(QV::Test::Gpkg::fixtureTemplate(),
                          "SELECT sql FROM sqlite_master WHERE name='ReglementariUrbanisticePunct';"));
    // Counters start again: the next style row is number 1.
    EXPECT_EQ(sqliteShell(staged, "DELETE FROM layer_styles; INSERT INTO layer_styles (f_table_name) VALUES ('x');"
                                  "SELECT id FROM layer_styles;"),
              "1");
    QV::Test::Gpkg::expectSealed(staged);
}

TEST(DeliverableStager, stagedFixtureIsAValidGeoPackageAndReplacesAnEarlierFile) {
    QV::Test::TempDir dir;
    const auto staged = dir / "livrabil.gpkg";
    QV::Test::writeFile(staged, "an older file that is no database");
    ASSERT_TRUE(DeliverableStager::stage(QV::Test::Gpkg::fixtureTemplate(), staged));
    QV::Test::Gpkg::expectValidGpkg(staged);
}

// A bare SQLite template without gpkg_geometry_columns or gpkg_extensions, with names that need
// quoting and one that merely begins like the version table.
TEST(DeliverableStager, bareTemplateWithOddNamesStagesWithoutMissingRegistries) {
    QV::Test::TempDir dir;
    const auto tpl = dir / "bare.gpkg";
    {
        auto db = Store::SqliteDb::open(tpl, Store::SqliteDb::OpenMode::ReadWriteCreate);
        ASSERT_TRUE(db);
        ASSERT_TRUE(db->exec(
            "CREATE TABLE gpkg_contents (table_name TEXT PRIMARY KEY, data_type TEXT, identifier TEXT);"
            "CREATE TABLE \"Zo\"\"na\" (fid INTEGER PRIMARY KEY AUTOINCREMENT, v TEXT);"
            "INSERT INTO \"Zo\"\"na\" (v) VALUES ('a'),('b');"
            "CREATE TABLE \"_x\"\"y\" (v TEXT);"
            "CREATE TABLE __versiune_vechi (v TEXT);"
            "CREATE TABLE __versiune (v TEXT); INSERT INTO __versiune VALUES ('1');"
            "INSERT INTO gpkg_contents VALUES ('Zo\"na','attributes','Zo\"na'),('_x\"y','features','_x\"y'),"
            "('__versiune_vechi','attributes','v'),('__versiune','attributes','v');"));
    }
    ASSERT_TRUE(DeliverableStager::stage(tpl, dir / "out.gpkg"));
    auto db = Store::SqliteDb::open(dir / "out.gpkg", Store::SqliteDb::OpenMode::ReadOnly);
    ASSERT_TRUE(db);
    auto tables = DeliverableStager::selectTexts(*db, "SELECT name FROM sqlite_master WHERE type='table' ORDER BY name");
    ASSERT_TRUE(tables);
    EXPECT_EQ(*tables, (std::vector<std::string>{"Zo\"na", "__versiune", "gpkg_contents", "sqlite_sequence"}));
    auto registered = DeliverableStager::selectTexts(*db, "SELECT table_name FROM gpkg_contents ORDER BY 1");
    ASSERT_TRUE(registered);
    EXPECT_EQ(*registered, (std::vector<std::string>{"Zo\"na", "__versiune"}));
    auto rows = DeliverableStager::selectTexts(*db, "SELECT count(*) FROM \"Zo\"\"na\" UNION ALL SELECT v FROM __versiune");
    ASSERT_TRUE(rows);
    EXPECT_EQ(*rows, (std::vector<std::string>{"0", "1"}));
}

TEST(DeliverableStager, missingTemplateIsAnInputOutputErrorNamingBothPaths) {
    QV::Test::TempDir dir;
    auto staged = DeliverableStager::stage(dir / "nu-exista.gpkg", dir / "out.gpkg");
    ASSERT_FALSE(staged);
    EXPECT_EQ(staged.error().codeNumber(), 1);
    EXPECT_EQ(staged.error().where, "DeliverableStager::stage");
    EXPECT_EQ(staged.error().message.rfind("copy template '" + (dir / "nu-exista.gpkg").string() + "' -> '" +
                                               (dir / "out.gpkg").string() + "': ",
                                           0),
              0u)
        << staged.error().message;
    EXPECT_FALSE(std::filesystem::exists(dir / "out.gpkg"));
}

TEST(DeliverableStager, quoteIdentifierDoublesInnerQuotes) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"ZFPropusa", "\"ZFPropusa\""}, {"a\"b", "\"a\"\"b\""}, {"", "\"\""}, {"\"\"", "\"\"\"\"\"\""}};
    for (const auto& [in, out] : cases) EXPECT_EQ(DeliverableStager::quoteIdentifier(in), out) << in;
}

}  // namespace
}  // namespace QV::Core::Export
