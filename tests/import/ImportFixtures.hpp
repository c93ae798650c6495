#pragma once
// The import tests' GeoPackages and drawings, written once per test program by the scripts in
// tests/fixtures/import (Python with GDAL or ezdxf: a missing module fails the test that needs it).

#include <filesystem>
#include <string>

namespace QV::Test {

// The folder holding sources.gpkg and empty.gpkg, made on first use; empty when the script
// failed (the caller has checked its tools with QV_NEEDS first).
const std::filesystem::path& importFixtures();

// Runs a fixture script of tests/fixtures/import with the arguments given (already quoted);
// answers its exit status and fills `out` with what it printed.
int runFixtureScript(const std::string& script, const std::string& arguments, std::string* out = nullptr);

}  // namespace QV::Test
