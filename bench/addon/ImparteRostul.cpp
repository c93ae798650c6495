// Splitting a 0.079 m wide gap between two zones (sample points every 2 mm on both long sides)
// against GEOS's bare Voronoi diagram of the same points, measured in the same run; the ratio is
// what the owner look-ups, the cell matching and the per-zone unions cost on top of the diagram.
// Lengths 5, 20 and 200 m (the last about 200,000 points). GEOS 3.11 builds the diagram by
// incremental Delaunay insertion of coordinate-sorted points, which grows about quadratically on
// points along two lines (the bare 200 m diagram runs for minutes); the split takes its cells
// tile by tile, so it grows near-linearly and its ratio falls below 1 on long gaps.

#include <geos_c.h>

#include <chrono>
#include <cmath>
#include <map>
#include <vector>

#include <benchmark/benchmark.h>

#include "addon/coverage/ImparteRostul.hpp"
#include "core/geos/GeosContext.hpp"
#include "core/geos/GeosGeometry.hpp"
#include "core/geos/detail/GeosApi.hpp"

using namespace QV;
using Core::Geom::Geometry;

namespace {

constexpr double kLatimeRostBench = 0.079;

Geometry dreptunghiRostBench(double x0, double y0, double x1, double y1) {
    return Geometry::fromRings({{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}}});
}

std::map<std::int64_t, double> gRostul;
std::map<std::int64_t, double> gVoronoi;

void BM_ImparteRostul(benchmark::State& state) {
    const double kLungimeRostBench = static_cast<double>(state.range(0));
    Core::GeosContext geos;
    const std::vector<Geometry> zone{dreptunghiRostBench(0, -10, kLungimeRostBench, 0),
                                     dreptunghiRostBench(0, kLatimeRostBench, kLungimeRostBench, 10)};
    const Geometry rost = dreptunghiRostBench(0, 0, kLungimeRostBench, kLatimeRostBench);
    double total = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        auto r = Repair::ImparteRostul(geos, zone, {0, 1}, rost, kLatimeRostBench);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (!r) {
            state.SkipWithError(r.error().message.c_str());
            return;
        }
        benchmark::DoNotOptimize(r);
    }
    gRostul[state.range(0)] = total / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ImparteRostul)->Arg(5)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same sample points as the split takes on the two long sides, and their Voronoi diagram alone.
void BM_VoronoiSimplu(benchmark::State& state) {
    const double kLungimeRostBench = static_cast<double>(state.range(0));
    Core::GeosContext geos;
    const auto* api = geos.api();
    const auto h = geos.handle();
    const double pas = Repair::PasulEsantionarii(kLatimeRostBench);
    const auto n = static_cast<std::size_t>(std::ceil(kLungimeRostBench / pas));
    double total = 0;
    std::size_t celule = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        std::vector<GEOSGeometry*> puncte;
        puncte.reserve(2 * n);
        for (std::size_t j = 0; j < n; ++j) {
            const double x = (static_cast<double>(j) + 0.5) / static_cast<double>(n) * kLungimeRostBench;
            puncte.push_back(api->GEOSGeom_createPointFromXY_r(h, x, 0));
            puncte.push_back(api->GEOSGeom_createPointFromXY_r(h, x, kLatimeRostBench));
        }
        GEOSGeometry* mp = api->GEOSGeom_createCollection_r(h, GEOS_MULTIPOINT, puncte.data(),
                                                            static_cast<unsigned>(puncte.size()));
        const double c = std::max(2 * pas, 4 * kLatimeRostBench);
        GEOSGeometry* env = api->GEOSGeom_createRectangle_r(h, -c, -c, kLungimeRostBench + c, kLatimeRostBench + c);
        GEOSGeometry* vd = api->GEOSVoronoiDiagram_r(h, mp, env, 0.0, 0);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        celule = vd ? static_cast<std::size_t>(api->GEOSGetNumGeometries_r(h, vd)) : 0;
        if (vd) api->GEOSGeom_destroy_r(h, vd);
        api->GEOSGeom_destroy_r(h, env);
        api->GEOSGeom_destroy_r(h, mp);
    }
    gVoronoi[state.range(0)] = total / static_cast<double>(state.iterations());
    state.counters["puncte"] = static_cast<double>(2 * n);
    state.counters["celule"] = static_cast<double>(celule);
}
BENCHMARK(BM_VoronoiSimplu)->Arg(5)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ImparteRostulFataDeVoronoi(benchmark::State& state) {
    const auto l = state.range(0);
    for (auto _ : state) benchmark::DoNotOptimize(gRostul);
    state.counters["raport"] = gVoronoi[l] > 0 ? gRostul[l] / gVoronoi[l] : 0;
}
BENCHMARK(BM_ImparteRostulFataDeVoronoi)->Arg(5)->Arg(20)->Arg(200)->Iterations(1);

}  // namespace
