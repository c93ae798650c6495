// The incremental background validation after one edit, against the full run it replaces, on a
// store of 10,000 and 50,000 zones: the scope is decided from the full run's result as the
// validation service decides it, and both runs go through the rule runner over a read snapshot.
// The figure is "x_full": the incremental run's time as a fraction of the full run measured in the
// same process on the same snapshot.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "addon/features/ValidationService.hpp"
#include "rules/ExecutorRegistry.hpp"
#include "rules/PackResolver.hpp"
#include "rules/ReportSink.hpp"
#include "rules/RuleRunner.hpp"
#include "store/FeatureHash.hpp"
#include "store/ReadSnapshot.hpp"
#include "store/WorkingStore.hpp"

namespace QV::Addon::Svc {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct IncrementalScratch {
    fs::path path;
    IncrementalScratch() {
        static int n = 0;
        path = fs::temp_directory_path() /
               ("qv-bench-incremental-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
        fs::create_directories(path);
    }
    ~IncrementalScratch() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

nlohmann::json benchRule(const std::string& nr, int type) {
    return {{"numar_regula", nr},         {"tip_regula_id", type},      {"tip_alerta_id", 1},
            {"valoare_regula", "-"},      {"formula_regula", "ZFPropusa"}, {"descriere", nr},
            {"definitie_tehnica", nr},    {"pass_alerta", "ok"},        {"fail_alerta", "nu"},
            {"error_alerta", "eroare"},   {"mesaj_modificare", "-"},    {"eroare_modificare", "-"}};
}

Core::Uuid benchUuid(int i) {
    std::array<std::uint8_t, 16> b{};
    b[0] = 0x5a;
    b[12] = static_cast<std::uint8_t>(i >> 24);
    b[13] = static_cast<std::uint8_t>(i >> 16);
    b[14] = static_cast<std::uint8_t>(i >> 8);
    b[15] = static_cast<std::uint8_t>(i);
    return Core::Uuid::fromBytes(b);
}

void BM_IncrementalAfterOneEdit(benchmark::State& state) {
    const int zones = static_cast<int>(state.range(0));
    IncrementalScratch scratch;
    // The geometry rules that limit themselves to a scope: validity, overlaps, slivers.
    const fs::path packDir = scratch.path / "packs" / "bench";
    fs::create_directories(packDir);
    std::ofstream(packDir / "manifest.json") << nlohmann::json{{"packFormatVersion", 1}, {"packId", "bench"},
                                                               {"planType", "PUZ"},      {"validatorLine", "kit"},
                                                               {"kitVersion", "3.1.0"},  {"templateVersion", "2.0"}}
                                                    .dump();
    std::ofstream(packDir / "reguli_date_gpkg.json")
        << nlohmann::json::array({benchRule("31", 31), benchRule("35", 35), benchRule("36", 36)}).dump();
    auto pack = Rules::PackResolver::resolve({scratch.path / "packs"}, "bench");
    if (!pack) {
        state.SkipWithError(pack.error().message.c_str());
        return;
    }

    Store::WorkingStore store;
    if (!store.openDir(scratch.path / "store")) {
        state.SkipWithError("store");
        return;
    }
    (void)store.beginBatch();
    for (int i = 0; i < zones; ++i) {
        const double x = (i % 200) * 20.0, y = (i / 200) * 20.0;
        Core::Model::AttributeMap attrs;
        attrs.set("Cod_ZF", "L1a");
        auto geom = Core::Geom::Geometry::fromRings({{{x, y}, {x + 19, y}, {x + 19, y + 19}, {x, y + 19}, {x, y}}});
        auto hash = Store::FeatureHash::compute(geom, attrs, "ZFPropusa");
        (void)store.upsertFeature(Core::Model::Feature(benchUuid(i), "ZFPropusa", std::move(geom), std::move(attrs), 1, hash));
    }
    (void)store.commitBatch();

    Rules::ExecutorRegistry registry;
    Rules::RuleRunner runner(registry, store);
    const Store::ReadSnapshot snapshot = Store::ReadSnapshot::open(store.databasePath());
    const std::string today = "2026-01-01 00:00:00";

    // The full run whose result the incremental run is scoped from.
    Rules::ReportSink fullSink;
    auto t0 = Clock::now();
    runner.runScopedFor(1, *pack, snapshot, fullSink, nullptr, nullptr, &today, {}, nullptr);
    double full = std::chrono::duration<double>(Clock::now() - t0).count();
    Tier1Summary kept;
    kept.packId = "bench";
    for (const auto& r : fullSink.model().rows()) kept.rows.push_back(ValidationService::rowFromReport(r));

    Core::Model::ProjectPins pins;
    pins.projectGuid = benchUuid(-1);
    pins.rulepackId = "bench";
    ValidationService::ChangeSet changes{{"ZFPropusa", {benchUuid(zones / 2)}}};
    const auto scope = ValidationService::decideScope(changes, pins, {false, &kept, pins.projectGuid, "bench", 2000});
    if (!scope || scope->size() != 3) {
        state.SkipWithError("the full run's rows give no scope for every rule");
        return;
    }

    double incremental = 0;
    for (auto _ : state) {
        Rules::ReportSink sink;
        t0 = Clock::now();
        runner.runScoped(2, *pack, snapshot, sink, scope.get(), nullptr, nullptr, &today, {}, nullptr);
        incremental = std::chrono::duration<double>(Clock::now() - t0).count();
        benchmark::DoNotOptimize(sink.blockerCount());
        state.SetIterationTime(incremental);
        // The full baseline again in the same iteration, so both see the same cache state.
        Rules::ReportSink again;
        t0 = Clock::now();
        runner.runScopedFor(3, *pack, snapshot, again, nullptr, nullptr, &today, {}, nullptr);
        full = std::chrono::duration<double>(Clock::now() - t0).count();
    }
    state.counters["full_s"] = full;
    state.counters["incremental_s"] = incremental;
    state.counters["x_full"] = full > 0 ? incremental / full : 0;
}
BENCHMARK(BM_IncrementalAfterOneEdit)->Arg(10'000)->Arg(50'000)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace QV::Addon::Svc

BENCHMARK_MAIN();
