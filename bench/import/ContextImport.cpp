// A context import of 100,000 polygons from a GeoPackage in EPSG:31700 into the stand-in host
// (read, drawing, store rows, register, journal), against ogr2ogr -f GPKG -t_srs EPSG:3844 writing
// the same features. The phases are printed; "x_ogr2ogr" is the import's time as a multiple of
// ogr2ogr's. QV_BENCH_CONTEXT_POLYGONS sets another count.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "acbridge/common/AcHostImpl.hpp"
#include "acbridge/common/ElementStoreImpl.hpp"
#include "acbridge/common/detail/AddOnObjectStoreImpl.hpp"
#include "acbridge/common/detail/GeoRefImpl.hpp"
#include "addon/features/JournalService.hpp"
#include "addon/import/ElementMaterializer.hpp"
#include "addon/import/ImportService.hpp"
#include "addon/svc/ProjectService.hpp"
#include "api/Host.hpp"
#include "import/CoordTransformer.hpp"
#include "import/GpkgImportSource.hpp"
#include "import/ImportBenchSupport.hpp"
#include "store/Journal.hpp"
#include "store/WorkingStore.hpp"

namespace {

using namespace QV;
using Clock = std::chrono::steady_clock;

int polygons() {
    const char* v = std::getenv("QV_BENCH_CONTEXT_POLYGONS");
    return v ? std::atoi(v) : 100'000;
}

const std::filesystem::path& input() {
    static const std::filesystem::path file = [] {
        Bench::makeFixture("make-sources.py", std::to_string(polygons()) + " 31700");
        return Bench::scratch() / "many31700.gpkg";
    }();
    return file;
}

double gImport = 0, gOgr = 0;

void BM_ContextImportIntoStandIn(benchmark::State& state) {
    input();
    ::setenv("QV_DATA_ROOT", (Bench::scratch() / "data").c_str(), 1);
    double total = 0;
    for (auto _ : state) {
        Host::Host host;
        host.test().makeThisThreadMain();
        AcBridge::detail::ElementStoreImpl elements{host};
        AcBridge::detail::AcHostImpl acHost{host};
        AcBridge::detail::GeoRefImpl geo{host};
        AcBridge::detail::AddOnObjectStoreImpl objects{host};
        Store::WorkingStore store;
        Store::Journal journal;
        Addon::Svc::JournalService journalService{journal, objects};
        Addon::Svc::ProjectService project{objects, geo};
        Addon::Svc::ElementMaterializer materializer{elements, acHost, geo, objects};
        auto transformer = std::make_shared<Core::Geom::CoordTransformer>();
        Addon::Svc::ImportService service{
            materializer, store, project, journalService, Addon::Svc::ImportService::defaultSourceFactory(),
            [transformer](Core::Geom::Geometry& g, std::string_view s, std::string_view d) { return transformer->transform(g, s, d); },
            {}, {}};
        if (!project.projectGuid()) std::abort();

        // The read alone, for the phases.
        const auto t0 = Clock::now();
        {
            Core::Import::GpkgImportSource source(input());
            auto inventory = source.scan();
            if (!inventory) std::abort();
            auto read = Core::Import::ImportPipeline::readMapped(
                source, Core::Import::ImportPipeline::identityMapping(*inventory), {}, {});
            if (!read) std::abort();
        }
        const auto t1 = Clock::now();
        auto outcome = service.runImport(input(), {}, {}, {}, "", true, {}, false, 100.0);
        const auto t2 = Clock::now();
        if (!outcome || outcome->created != static_cast<std::uint64_t>(polygons())) {
            std::fprintf(stderr, "import failed: %s\n", outcome ? "count" : Core::describe(outcome.error()).c_str());
            std::abort();
        }
        const double read = std::chrono::duration<double>(t1 - t0).count();
        const double whole = std::chrono::duration<double>(t2 - t1).count();
        // Timed apart, so the two are not subtracted: the read alone (source, reprojection,
        // clean-up, hashing, snapping) and the whole import, which repeats it before drawing,
        // writing the store and the register and journalling.
        std::fprintf(stderr, "phases: mapped read alone %.2f s; whole import %.2f s (%llu elements)\n", read, whole,
                     static_cast<unsigned long long>(outcome->created));
        total += whole;
        std::error_code ec;
        std::filesystem::remove_all(Bench::scratch() / "data", ec);
    }
    gImport = total / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * polygons());
}
BENCHMARK(BM_ContextImportIntoStandIn)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Ogr2ogrToStereo70(benchmark::State& state) {
    input();
    const auto out = Bench::scratch() / "ogr.gpkg";
    double total = 0;
    for (auto _ : state)
        total += Bench::timedCommand("ogr2ogr -overwrite -f GPKG -t_srs EPSG:3844 '" + out.string() + "' '" + input().string() + "'");
    gOgr = total / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * polygons());
}
BENCHMARK(BM_Ogr2ogrToStereo70)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ImportToOgr2ogrRatio(benchmark::State& state) {
    if (gImport <= 0 || gOgr <= 0) {
        state.SkipWithError("run together with the two benchmarks above");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(gImport);
    state.counters["x_ogr2ogr"] = gImport / gOgr;
    state.counters["import_ms"] = gImport * 1000;
    state.counters["ogr2ogr_ms"] = gOgr * 1000;
}
BENCHMARK(BM_ImportToOgr2ogrRatio)->Iterations(1);

}  // namespace
