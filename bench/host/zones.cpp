// Creating 50,000 zones with holes in one undo step, then listing and reading every one back.

#include "BenchSupport.hpp"

namespace QV::Host::Bench {
namespace {

constexpr int kZones = 50'000;

void BM_CreateZonesWithHoles(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto host = std::make_unique<Host>();
        host->test().setLogging(false);
        state.ResumeTiming();
        fillZones(*host, kZones);
        state.PauseTiming();
        host.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kZones);
    state.counters["peak_rss_MiB"] = peakRssMiB();
}
BENCHMARK(BM_CreateZonesWithHoles)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ListAndReadZones(benchmark::State& state) {
    Host host;
    fillZones(host, kZones);
    double area = 0;
    for (auto _ : state) {
        auto zones = host.elements().list(ElementType::Zone);
        for (const auto& g : *zones) {
            auto e = host.elements().get(g);
            area += std::get<ZoneData>(e->body).outline.coords[1].x;
            auto u = host.elements().userData(g);
            benchmark::DoNotOptimize(u);
        }
        if (zones->size() != static_cast<std::size_t>(kZones)) state.SkipWithError("zone count");
    }
    benchmark::DoNotOptimize(area);
    state.SetItemsProcessed(state.iterations() * kZones);
    state.counters["peak_rss_MiB"] = peakRssMiB();
}
BENCHMARK(BM_ListAndReadZones)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace QV::Host::Bench
