// Reference-unit proposals from a large context file: 10,000 land-use blocks in four categories
// and 50,000 buildings. The building and block points are tested against the dissolved parts.

#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/geos/GeosContext.hpp"
#include "zoning/PropuneriUtr.hpp"
#include "zoning/UtrDissolve.hpp"

using namespace QV;
using Core::Geom::Geometry;

namespace {

Geometry rect(double x0, double y0, double x1, double y1) {
    return Geometry::fromRings({{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}}});
}

// A 100 × 100 grid of 40 m blocks; every fifth column is a street (a 4 m gap), so the blocks of
// one category dissolve into many strips of touching blocks.
std::map<std::string, std::vector<Geometry>> blocks() {
    const char* categories[] = {"curti_constructii", "industrial", "arabil", "padure"};
    std::map<std::string, std::vector<Geometry>> out;
    for (int i = 0; i < 100; ++i)
        for (int j = 0; j < 100; ++j) {
            const double x0 = i * 40.0 + (i / 5) * 4.0, y0 = j * 40.0;
            out[categories[(j / 25) % 4]].push_back(rect(x0, y0, x0 + 40, y0 + 40));
        }
    return out;
}

// Five 8 m × 8 m buildings in each block.
std::vector<Geometry> buildings() {
    std::vector<Geometry> out;
    out.reserve(50'000);
    for (int i = 0; i < 100; ++i)
        for (int j = 0; j < 100; ++j)
            for (int k = 0; k < 5; ++k) {
                const double x0 = i * 40.0 + (i / 5) * 4.0 + 2 + 7 * k, y0 = j * 40.0 + 4 + 6 * k;
                out.push_back(rect(x0, y0, x0 + 8, y0 + 8));
            }
    return out;
}

void BM_DissolveBlocks(benchmark::State& state) {
    std::vector<Geometry> all;
    for (auto& [_, list] : blocks()) all.insert(all.end(), list.begin(), list.end());
    Core::GeosContext context;
    std::size_t parts = 0;
    for (auto _ : state) {
        auto r = UtrDissolve::dissolveBlocks(all, context);
        if (!r) state.SkipWithError(r.error().message.c_str());
        parts = r->size();
        benchmark::DoNotOptimize(r);
    }
    state.counters["blocks"] = double(all.size());
    state.counters["parts"] = double(parts);
}
BENCHMARK(BM_DissolveBlocks)->Unit(benchmark::kMillisecond);

void BM_ProposalsFrom10000BlocksAnd50000Buildings(benchmark::State& state) {
    const auto b = blocks();
    const auto c = buildings();
    Core::GeosContext context;
    std::size_t proposals = 0;
    for (auto _ : state) {
        auto r = Urban::ZoneDinBlocuri(b, c, context);
        if (!r) state.SkipWithError(r.error().message.c_str());
        proposals = r->size();
        benchmark::DoNotOptimize(r);
    }
    state.counters["buildings"] = double(c.size());
    state.counters["proposals"] = double(proposals);
}
BENCHMARK(BM_ProposalsFrom10000BlocksAnd50000Buildings)->Unit(benchmark::kMillisecond);

}  // namespace
