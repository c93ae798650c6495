#pragma once
// Inputs and the ogr2ogr baseline shared by the import benchmarks.

#include <chrono>
#include <filesystem>
#include <string>

namespace QV::Bench {

// A scratch folder for this process, removed at exit.
const std::filesystem::path& scratch();
// Runs a fixture script of tests/fixtures/import into scratch() with the arguments given;
// aborts when it fails (a missing GDAL or ezdxf for Python is a set-up fault).
void makeFixture(const std::string& script, const std::string& arguments);
// Wall seconds of one shell command; aborts when it fails.
double timedCommand(const std::string& command);

}  // namespace QV::Bench
