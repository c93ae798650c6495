// Saving a project of 50,000 zones with holes to its SQLite file and opening it again.

#include <filesystem>
#include <unistd.h>

#include "BenchSupport.hpp"

namespace QV::Host::Bench {
namespace {

constexpr int kZones = 50'000;

std::filesystem::path benchFile() {
    return std::filesystem::temp_directory_path() / ("qv-host-bench-" + std::to_string(::getpid()) + ".qvp");
}

void BM_SaveProject(benchmark::State& state) {
    Host host;
    fillZones(host, kZones);
    const auto file = benchFile();
    for (auto _ : state)
        if (host.project().saveAs(file) != kOk) state.SkipWithError("save failed");
    state.counters["file_MiB"] = static_cast<double>(std::filesystem::file_size(file)) / (1024.0 * 1024.0);
    state.counters["peak_rss_MiB"] = peakRssMiB();
    std::filesystem::remove(file);
}
BENCHMARK(BM_SaveProject)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_OpenProject(benchmark::State& state) {
    const auto file = benchFile();
    {
        Host host;
        fillZones(host, kZones);
        if (host.project().saveAs(file) != kOk) state.SkipWithError("save failed");
    }
    Host host;
    host.test().setLogging(false);
    for (auto _ : state) {
        if (host.project().open(file) != kOk) state.SkipWithError("open failed");
        state.PauseTiming();
        host.loop().runPending();
        state.ResumeTiming();
    }
    state.counters["peak_rss_MiB"] = peakRssMiB();
    std::filesystem::remove(file);
}
BENCHMARK(BM_OpenProject)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace QV::Host::Bench
