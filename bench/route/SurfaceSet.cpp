// The height checks' surface sets: turning the faces of a terrain mesh into triangles and
// building the set with its grid, for a site of n × n square facets (2 n² triangles).

#include <cmath>
#include <vector>

#include <benchmark/benchmark.h>

#include "route/Suprafete.hpp"
#include "route/SuprafeteDinElemente.hpp"

using namespace QV;

namespace {

// A gently rolling terrain of 2 m facets; every facet is convex and is fanned.
std::vector<Traseu::Inel3> fete(int n) {
    auto z = [](double x, double y) { return 0.5 * std::sin(x / 25) + 0.3 * std::cos(y / 40); };
    std::vector<Traseu::Inel3> out;
    out.reserve(static_cast<std::size_t>(n) * n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const double x = 2.0 * i, y = 2.0 * j;
            out.push_back({{x, y, z(x, y)}, {x + 2, y, z(x + 2, y)}, {x + 2, y + 2, z(x + 2, y + 2)}, {x, y + 2, z(x, y + 2)}});
        }
    return out;
}

void FacesToTriangles(benchmark::State& state) {
    const auto f = fete(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::size_t n = 0;
        for (const auto& fata : f) n += Traseu::SuprafeteDinElemente({fata}, 0).size();
        benchmark::DoNotOptimize(n);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * f.size()));
}
BENCHMARK(FacesToTriangles)->Arg(100)->Arg(300)->Unit(benchmark::kMillisecond);

void BuildSurfaceSet(benchmark::State& state) {
    std::vector<Traseu::Triunghi> triunghiuri;
    for (const auto& fata : fete(static_cast<int>(state.range(0)))) {
        auto t = Traseu::SuprafeteDinElemente({fata}, 0);
        triunghiuri.insert(triunghiuri.end(), t.begin(), t.end());
    }
    for (auto _ : state) {
        auto s = Traseu::Suprafete::Construieste({{"teren", "mesh"}}, triunghiuri);
        benchmark::DoNotOptimize(s.amprenta);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * triunghiuri.size()));
}
BENCHMARK(BuildSurfaceSet)->Arg(100)->Arg(200)->Arg(300)->Unit(benchmark::kMillisecond);

}  // namespace
