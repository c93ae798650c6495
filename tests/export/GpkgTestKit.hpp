#pragma once
// What the tests of the deliverable GeoPackage share: the fixture template and the checks that
// outside tools make of the files the product wrote (GDAL's validate_gpkg.py, the sqlite3 shell).

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "support/CrossCheck.hpp"
#include "support/TestSupport.hpp"

namespace QV::Test::Gpkg {

// tests/fixtures/export/template.gpkg, made by scripts/make-rulepacks.py --fixture.
inline std::filesystem::path fixtureTemplate() {
    return sourceDir() / "tests" / "fixtures" / "export" / "template.gpkg";
}

// What the sqlite3 shell prints for the statements (trailing line feed dropped); fails the test
// when the shell is missing or refuses the statements.
inline std::string sqliteShell(const std::filesystem::path& file, const std::string& sql) {
    std::string out;
    const int rc = runCommand("sqlite3 -bail '" + file.string() + "' \"" + sql + "\" 2>&1", &out);
    EXPECT_EQ(rc, 0) << sql << "\n" << out;
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

// GDAL's own GeoPackage validator; the output when it complains.
inline void expectValidGpkg(const std::filesystem::path& file) {
    QV_NEEDS(missingPython("osgeo.ogr"));
    const std::filesystem::path script = "/usr/lib/python3/dist-packages/osgeo_utils/samples/validate_gpkg.py";
    QV_NEEDS(missingUnless(std::filesystem::exists(script), "validate_gpkg.py"));
    std::string out;
    EXPECT_EQ(runCommand(systemPython() + " '" + script.string() + "' '" + file.string() + "' 2>&1", &out), 0) << out;
}

// A single rollback-journal database file: integrity "ok", journal mode "delete", no companions.
inline void expectSealed(const std::filesystem::path& file) {
    QV_NEEDS(missingProgram("sqlite3"));
    EXPECT_EQ(sqliteShell(file, "PRAGMA integrity_check; PRAGMA journal_mode;"), "ok\ndelete");
    EXPECT_FALSE(std::filesystem::exists(file.string() + "-wal"));
    EXPECT_FALSE(std::filesystem::exists(file.string() + "-shm"));
}

}  // namespace QV::Test::Gpkg
