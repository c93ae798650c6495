// The DXF conversion of 10,000 parcels and 10,000 labels into a GeoPackage, against ogr2ogr -f GPKG
// converting the same drawing; "x_ogr2ogr" is the conversion's time as a multiple of ogr2ogr's.

#include <benchmark/benchmark.h>

#include <cstdlib>

#include "import/DxfImportSource.hpp"
#include "import/ImportBenchSupport.hpp"

namespace {

using namespace QV;
constexpr int kParcels = 10'000;

const std::filesystem::path& input() {
    static const std::filesystem::path file = [] {
        Bench::makeFixture("make-dxf.py", std::to_string(kParcels));
        return Bench::scratch() / "many.dxf";
    }();
    return file;
}

double gConvert = 0, gOgr = 0;

void BM_DxfConversion(benchmark::State& state) {
    input();
    const Core::Import::DxfImportSettings settings{3844, "IMOBILE_ACTIVE", {"IMOBILE_TEXT", "LABEL"}, "parcele", "cad_id", true};
    const auto out = Bench::scratch() / "converted.gpkg";
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        auto converted = Core::Import::DxfToGpkgConverter::convert(input(), out, settings);
        if (!converted) std::abort();
    }
    gConvert = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * kParcels);
}
BENCHMARK(BM_DxfConversion)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Ogr2ogrDxfToGpkg(benchmark::State& state) {
    input();
    const auto out = Bench::scratch() / "ogr.gpkg";
    double total = 0;
    for (auto _ : state)
        total += Bench::timedCommand("ogr2ogr -overwrite -f GPKG '" + out.string() + "' '" + input().string() + "'");
    gOgr = total / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * kParcels);
}
BENCHMARK(BM_Ogr2ogrDxfToGpkg)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ConversionToOgr2ogrRatio(benchmark::State& state) {
    if (gConvert <= 0 || gOgr <= 0) {
        state.SkipWithError("run together with the two benchmarks above");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(gConvert);
    state.counters["x_ogr2ogr"] = gConvert / gOgr;
    state.counters["convert_ms"] = gConvert * 1000;
    state.counters["ogr2ogr_ms"] = gOgr * 1000;
}
BENCHMARK(BM_ConversionToOgr2ogrRatio)->Iterations(1);

}  // namespace
