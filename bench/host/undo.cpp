// One undo step that changes 10,000 zones, and its undo and redo.

#include "BenchSupport.hpp"

namespace QV::Host::Bench {
namespace {

constexpr int kZones = 10'000;

void BM_StepChangingTenThousandZones(benchmark::State& state) {
    Host host;
    fillZones(host, kZones);
    const auto zones = *host.elements().list(ElementType::Zone);
    int round = 0;
    for (auto _ : state) {
        ++round;
        const Code c = host.undo().run("renumber", [&] {
            for (const auto& g : zones) {
                auto e = *host.elements().get(g);
                std::get<ZoneData>(e.body).number = "R" + std::to_string(round);
                if (Code x = host.elements().change(e)) return x;
            }
            return kOk;
        });
        if (c != kOk) state.SkipWithError("step failed");
        state.PauseTiming();
        host.loop().runPending();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kZones);
    state.counters["peak_rss_MiB"] = peakRssMiB();
}
BENCHMARK(BM_StepChangingTenThousandZones)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_UndoAndRedoOfThatStep(benchmark::State& state) {
    Host host;
    fillZones(host, kZones);
    const auto zones = *host.elements().list(ElementType::Zone);
    host.undo().run("renumber", [&] {
        for (const auto& g : zones) {
            auto e = *host.elements().get(g);
            std::get<ZoneData>(e.body).number = "R";
            if (Code x = host.elements().change(e)) return x;
        }
        return kOk;
    });
    host.loop().runPending();
    for (auto _ : state) {
        if (host.undo().undo() != kOk || host.undo().redo() != kOk) state.SkipWithError("undo failed");
        state.PauseTiming();
        host.loop().runPending();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kZones * 2);
    state.counters["peak_rss_MiB"] = peakRssMiB();
}
BENCHMARK(BM_UndoAndRedoOfThatStep)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace QV::Host::Bench
