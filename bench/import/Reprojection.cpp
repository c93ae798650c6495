// The mapped read of 10,000 polygons of 50 vertices in WGS 84 reprojected to Stereo 70 (read,
// reprojection, clean-up, hashing, snapping), against ogr2ogr -t_srs EPSG:3844 writing the same
// features; "x_ogr2ogr" is the read's time as a multiple of ogr2ogr's. QV_BENCH_REPROJECTION_POLYGONS
// sets another count.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "import/CoordTransformer.hpp"
#include "import/GpkgImportSource.hpp"
#include "import/ImportBenchSupport.hpp"
#include "import/ImportPipeline.hpp"

namespace {

using namespace QV;
int polygons() {
    static const int count = [] {
        const char* v = std::getenv("QV_BENCH_REPROJECTION_POLYGONS");
        return v ? std::atoi(v) : 10'000;
    }();
    return count;
}

const std::filesystem::path& input() {
    static const std::filesystem::path file = [] {
        Bench::makeFixture("make-sources.py", std::to_string(polygons()) + " 4326");
        return Bench::scratch() / "many4326.gpkg";
    }();
    return file;
}

double gRead = 0, gOgr = 0;

void BM_MappedReadReprojected(benchmark::State& state) {
    input();
    Core::Geom::CoordTransformer transformer;
    Core::Geom::ReprojectFn reproject = [&](Core::Geom::Geometry& g, std::string_view s, std::string_view t) {
        return transformer.transform(g, s, t);
    };
    const Core::Import::LayerMapping mapping{"parcele", "Parcele", 1.0, {{"nr", "nr", 1.0}}};
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        Core::Import::GpkgImportSource source(input());
        auto read = Core::Import::ImportPipeline::readMapped(source, {mapping}, reproject, {});
        if (!read || read->size() != static_cast<std::size_t>(polygons())) std::abort();
    }
    gRead = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * polygons());
}
BENCHMARK(BM_MappedReadReprojected)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Ogr2ogrReprojected(benchmark::State& state) {
    input();
    const auto out = Bench::scratch() / "ogr.gpkg";
    double total = 0;
    for (auto _ : state)
        total += Bench::timedCommand("ogr2ogr -overwrite -f GPKG -t_srs EPSG:3844 '" + out.string() + "' '" + input().string() + "'");
    gOgr = total / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * polygons());
}
BENCHMARK(BM_Ogr2ogrReprojected)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReadToOgr2ogrRatio(benchmark::State& state) {
    if (gRead <= 0 || gOgr <= 0) {
        state.SkipWithError("run together with the two benchmarks above");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(gRead);
    state.counters["x_ogr2ogr"] = gRead / gOgr;
    state.counters["read_ms"] = gRead * 1000;
    state.counters["ogr2ogr_ms"] = gOgr * 1000;
}
BENCHMARK(BM_ReadToOgr2ogrRatio)->Iterations(1);

}  // namespace
