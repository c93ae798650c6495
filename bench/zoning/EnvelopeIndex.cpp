// The overlap check's candidate search: 100,000 rectangles indexed and each one queried once,
// against the n² comparisons of the all-pairs fallback (the ratio's base).

#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/Uuid.hpp"
#include "core/geos/GeosContext.hpp"
#include "zoning/EnvelopeIndex.hpp"

using namespace QV;
using Core::Geom::Bounds;

namespace {

// Parcel-sized rectangles (5–40 m) scattered over 6 km × 6 km: a few neighbours each.
std::vector<std::pair<Core::Uuid, Bounds>> rectangles(std::size_t n) {
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> at(0, 6000), size(5, 40);
    std::vector<std::pair<Core::Uuid, Bounds>> out;
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double x = at(random), y = at(random);
        out.push_back({Core::Uuid::random(), {x, y, x + size(random), y + size(random)}});
    }
    return out;
}

bool overlap(const Bounds& a, const Bounds& b) {
    return a.minX <= b.maxX && b.minX <= a.maxX && a.minY <= b.maxY && b.minY <= a.maxY;
}

void BM_IndexBuildAndQueryAll(benchmark::State& state) {
    const auto rects = rectangles(std::size_t(state.range(0)));
    Core::GeosContext context;
    double candidates = 0;
    for (auto _ : state) {
        EnvelopeIndex index(context);
        for (const auto& [id, b] : rects) index.insert(id, b);
        std::size_t found = 0;
        for (const auto& [id, b] : rects) found += index.query(b).size();
        candidates = double(found);
        if (index.degraded()) state.SkipWithError("index degraded");
    }
    const double n = double(rects.size());
    state.counters["candidates"] = candidates;
    state.counters["allPairs"] = n * n;
    state.counters["ratio"] = candidates / (n * n);
}
BENCHMARK(BM_IndexBuildAndQueryAll)->Arg(1000)->Arg(100'000)->Unit(benchmark::kMillisecond);

// The fallback the overlap check uses on a degraded index: every pair of bounds compared.
void BM_AllPairsBounds(benchmark::State& state) {
    const auto rects = rectangles(std::size_t(state.range(0)));
    for (auto _ : state) {
        std::size_t found = 0;
        for (const auto& a : rects)
            for (const auto& b : rects) found += overlap(a.second, b.second);
        benchmark::DoNotOptimize(found);
    }
    state.counters["allPairs"] = double(rects.size()) * double(rects.size());
}
BENCHMARK(BM_AllPairsBounds)->Arg(1000)->Arg(10'000)->Unit(benchmark::kMillisecond);

}  // namespace
