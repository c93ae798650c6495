// The spatial membership recompute of 10,000 zones against one plan outline and one intravilan
// limit: the coordinator's job (snapshot read, decode, GEOS on the worker pool, result written on
// the main thread) against a bare GEOS loop over the same geometries with the outline and the
// limit grown by 0.1 m and prepared ("x_bare_geos"). The main thread's share of the job (starting
// it and writing its result) is printed apart ("main_thread_ms").

#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <geos_c.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "addon/features/SyncCoordinator.hpp"
#include "api/Host.hpp"
#include "core/geos/GeosLibrary.hpp"
#include "store/WorkingStore.hpp"
#include "support/SyncServices.hpp"

namespace QV::Addon::Svc {
namespace {

using Clock = std::chrono::steady_clock;
constexpr int kZones = 10'000;

Core::Geom::Geometry square(double x, double y, double side) {
    return Core::Geom::Geometry::fromRings({{{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}, {x, y}}});
}

// Zones on a 100 × 100 grid; the outline covers the lower 60 rows, the limit the left 40 columns.
std::vector<Core::Geom::Geometry> zones() {
    std::vector<Core::Geom::Geometry> out;
    for (int i = 0; i < kZones; ++i) out.push_back(square(500000 + (i % 100) * 20.0, 300000 + (i / 100) * 20.0, 15));
    return out;
}
const Core::Geom::Geometry kOutline = Core::Geom::Geometry::fromRings(
    {{{499990, 299990}, {502010, 299990}, {502010, 301205}, {499990, 301205}, {499990, 299990}}});
const Core::Geom::Geometry kLimit = Core::Geom::Geometry::fromRings(
    {{{499990, 299990}, {500805, 299990}, {500805, 302010}, {499990, 302010}, {499990, 299990}}});

struct Rig : Bench::SyncServices {
    std::filesystem::path root = std::filesystem::temp_directory_path() /
                                 ("qv-bench-spatial-" + std::to_string(::getpid()));
    std::unique_ptr<SyncCoordinator> sync;

    Rig() {
        ::setenv("QV_DATA_ROOT", root.c_str(), 1);
        sync = newCoordinator();
        if (!sync->openStores()) std::abort();
        (void)store.withTransaction([&](Store::SqliteDb&) -> Core::Status {
            for (auto& g : zones())
                if (auto r = store.upsertFeature(Core::Model::Feature(Core::Uuid::random(), "ZFPropusa", g, {}, 1, {}));
                    !r)
                    return r;
            if (auto r = store.upsertFeature(Core::Model::Feature(Core::Uuid::random(), "PlanSpatial", kOutline, {}, 1, {}));
                !r)
                return r;
            return store.upsertFeature(
                Core::Model::Feature(Core::Uuid::random(), "LimitaIntravilanPropusa", kLimit, {}, 1, {}));
        });
    }
    ~Rig() {
        sync.reset();
        store.close();
        journal.close();
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
};

// The bare loop: WKB in, the two containers grown and prepared, one prepared test per pair.
std::size_t bareGeos(const std::vector<std::vector<std::uint8_t>>& candidates, const std::vector<std::uint8_t>& outline,
                     const std::vector<std::uint8_t>& limit) {
    using Contains = char (*)(GEOSContextHandle_t, const GEOSPreparedGeometry*, const GEOSGeometry*);
    static void* lib = ::dlopen("libgeos_c.so.1", RTLD_NOW);
    static auto contains = reinterpret_cast<Contains>(::dlsym(lib, "GEOSPreparedContains_r"));
    static auto init = reinterpret_cast<decltype(&GEOS_init_r)>(::dlsym(lib, "GEOS_init_r"));
    static auto finish = reinterpret_cast<decltype(&GEOS_finish_r)>(::dlsym(lib, "GEOS_finish_r"));
    static auto readerCreate = reinterpret_cast<decltype(&GEOSWKBReader_create_r)>(::dlsym(lib, "GEOSWKBReader_create_r"));
    static auto read = reinterpret_cast<decltype(&GEOSWKBReader_read_r)>(::dlsym(lib, "GEOSWKBReader_read_r"));
    static auto readerDestroy =
        reinterpret_cast<decltype(&GEOSWKBReader_destroy_r)>(::dlsym(lib, "GEOSWKBReader_destroy_r"));
    static auto buffer = reinterpret_cast<decltype(&GEOSBuffer_r)>(::dlsym(lib, "GEOSBuffer_r"));
    static auto prepare = reinterpret_cast<decltype(&GEOSPrepare_r)>(::dlsym(lib, "GEOSPrepare_r"));
    static auto unprepare =
        reinterpret_cast<decltype(&GEOSPreparedGeom_destroy_r)>(::dlsym(lib, "GEOSPreparedGeom_destroy_r"));
    static auto destroy = reinterpret_cast<decltype(&GEOSGeom_destroy_r)>(::dlsym(lib, "GEOSGeom_destroy_r"));
    if (!contains || !init) std::abort();
    GEOSContextHandle_t h = init();
    GEOSWKBReader* reader = readerCreate(h);
    auto grow = [&](const std::vector<std::uint8_t>& wkb) {
        GEOSGeometry* g = read(h, reader, wkb.data(), wkb.size());
        GEOSGeometry* grown = buffer(h, g, 0.1, 8);
        destroy(h, g);
        return grown;
    };
    GEOSGeometry* o = grow(outline);
    GEOSGeometry* l = grow(limit);
    const GEOSPreparedGeometry* po = prepare(h, o);
    const GEOSPreparedGeometry* pl = prepare(h, l);
    std::size_t inside = 0;
    for (const auto& wkb : candidates) {
        GEOSGeometry* c = read(h, reader, wkb.data(), wkb.size());
        inside += contains(h, po, c) == 1;
        inside += contains(h, pl, c) == 1;
        destroy(h, c);
    }
    unprepare(h, po);
    unprepare(h, pl);
    destroy(h, o);
    destroy(h, l);
    readerDestroy(h, reader);
    finish(h);
    return inside;
}

void BM_SpatialMembership10k(benchmark::State& state) {
    if (!Core::Geos::load()) {
        state.SkipWithError("GEOS cannot be loaded");
        return;
    }
    std::vector<std::vector<std::uint8_t>> candidates;
    for (const auto& g : zones()) candidates.push_back(Core::Geom::toWkb(g));
    double job = 0, bare = 0, mainThread = 0;
    std::size_t bareInside = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Rig rig;
        {
            const auto t0 = Clock::now();
            bareInside = bareGeos(candidates, Core::Geom::toWkb(kOutline), Core::Geom::toWkb(kLimit));
            bare = std::chrono::duration<double>(Clock::now() - t0).count();
        }
        state.ResumeTiming();
        const auto t0 = Clock::now();
        auto t = Clock::now();
        rig.sync->kickSpatialRecompute();
        double onMain = std::chrono::duration<double>(Clock::now() - t).count();
        while (rig.sync->spatialRunning()) {
            t = Clock::now();
            const std::size_t ran = rig.host.loop().runPending();
            if (ran > 0) onMain += std::chrono::duration<double>(Clock::now() - t).count();
            else std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        job = std::chrono::duration<double>(Clock::now() - t0).count();
        mainThread = onMain;
    }
    state.counters["bare_geos_s"] = bare;
    state.counters["bare_inside"] = static_cast<double>(bareInside);
    state.counters["x_bare_geos"] = bare > 0 ? job / bare : 0;
    state.counters["main_thread_ms"] = mainThread * 1000;
}

}  // namespace
}  // namespace QV::Addon::Svc

BENCHMARK(QV::Addon::Svc::BM_SpatialMembership10k)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
