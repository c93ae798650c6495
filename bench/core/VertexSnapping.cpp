// Snapping across features on 100,000 vertices: a grid of square features whose shared corners
// are written with small differences, some with edges short enough to collapse.

#include <sys/resource.h>

#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/VertexSnapping.hpp"
#include "core/geos/GeosContext.hpp"

using namespace QV::Core;
using namespace QV::Core::Geom;

namespace {

constexpr std::size_t kTargetVertices = 100'000;
constexpr double kTol = 1e-5;

// Square cells of 10 m; each feature has its 4 corners, 4 edge midpoints and the closing point
// (9 stored points), so 11,112 features carry just over 100,000 vertices. One corner in four is
// written 4e-6 m off the shared position, and one feature in ten has a vertex 4e-6 m after a
// corner (a collapsing edge).
std::vector<Geometry> makeFeatures() {
    std::mt19937_64 rng(42);
    std::uniform_int_distribution<int> quarter(0, 3);
    const std::size_t perFeature = 9;
    const std::size_t features = (kTargetVertices + perFeature - 1) / perFeature;
    const std::size_t side = static_cast<std::size_t>(std::ceil(std::sqrt(double(features))));
    std::vector<Geometry> out;
    out.reserve(features);
    for (std::size_t k = 0; k < features; ++k) {
        const double x = double(k % side) * 10, y = double(k / side) * 10;
        auto corner = [&](double cx, double cy) {
            return quarter(rng) == 0 ? Point{cx + 4e-6, cy} : Point{cx, cy};
        };
        Ring ring = {corner(x, y),           {x + 5, y},      corner(x + 10, y), {x + 10, y + 5},
                     corner(x + 10, y + 10), {x + 5, y + 10}, corner(x, y + 10), {x, y + 5}};
        if (k % 10 == 0) ring[1] = {ring[0].x + 4e-6, y};  // a collapsing first edge
        ring.push_back(ring.front());
        out.push_back(Geometry(Kind::Polygon, {Part{ring}}));
    }
    return out;
}

long maxRssKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void snap(benchmark::State& state, bool withContext) {
    const std::vector<Geometry> input = makeFeatures();
    std::size_t vertices = 0;
    for (const auto& g : input) vertices += g.parts()[0][0].size();
    GeosContext context;
    SnapReport last;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<Geometry> geometries = input;
        state.ResumeTiming();
        last = snapVertices(geometries, withContext ? &context : nullptr, kTol);
        benchmark::DoNotOptimize(geometries.data());
    }
    state.counters["vertices"] = double(vertices);
    state.counters["moved"] = double(last.movedPoints);
    state.counters["changed"] = double(last.changedGeometries);
    state.counters["failed"] = double(last.failedGeometries);
    state.counters["maxRssMiB"] = double(maxRssKiB()) / 1024;
    state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(vertices));
}

void BM_SnapVertices100k_WithGeos(benchmark::State& state) { snap(state, true); }
void BM_SnapVertices100k_NoContext(benchmark::State& state) { snap(state, false); }

}  // namespace

BENCHMARK(BM_SnapVertices100k_WithGeos)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SnapVertices100k_NoContext)->Unit(benchmark::kMillisecond);
