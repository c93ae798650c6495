// A full data-rule run of the demo pack over 50,000 generated features, as a multiple of reading
// the same layers once through a read snapshot (the counter "x_snapshot_read"), cold (no
// shrunk-geometry cache) and with the cache the previous run wrote. The time of each rule is
// printed once, slowest first.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/AttributeMap.hpp"
#include "core/Uuid.hpp"
#include "rules/ExecutorRegistry.hpp"
#include "rules/PackResolver.hpp"
#include "rules/RuleRunner.hpp"
#include "store/FeatureHash.hpp"
#include "store/ReadSnapshot.hpp"
#include "store/WorkingStore.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using QV::Rules::RuleOutcome;
using QV::Rules::RuleRecord;

constexpr int kSide = 224;  // 224 × 224 zones, 50,176 features

struct Scratch {
    fs::path path;
    Scratch() {
        path = fs::temp_directory_path() / ("qv-bench-rules-" + std::to_string(::getpid()));
        fs::create_directories(path);
    }
    ~Scratch() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

// The demo pack the build makes: <build>/src/rules/packs/rulepacks, found from this program's
// place in <build>/bench/rules.
fs::path demoRoot() {
    const fs::path self = fs::read_symlink("/proc/self/exe");
    return self.parent_path().parent_path().parent_path() / "src" / "rules" / "packs" / "rulepacks";
}

QV::Core::Geom::Geometry square(double x, double y, double side) {
    return QV::Core::Geom::Geometry::fromRings({{{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}, {x, y}}});
}

void add(QV::Store::WorkingStore& store, int n, const std::string& layer, QV::Core::Geom::Geometry geometry,
         QV::Core::Model::AttributeMap attributes) {
    const auto hash = QV::Store::FeatureHash::compute(geometry, attributes, layer);
    std::array<std::uint8_t, 16> bytes{};
    for (int i = 0; i < 4; ++i) bytes[12 + i] = static_cast<std::uint8_t>(n >> (8 * (3 - i)));
    bytes[6] = 0x40;
    bytes[8] = 0x80;
    if (!store.upsertFeature(QV::Core::Model::Feature(QV::Core::Uuid::fromBytes(bytes), layer, std::move(geometry),
                                                      std::move(attributes), 1, hash)))
        std::abort();
}

struct Fixture {
    Scratch scratch;
    QV::Store::WorkingStore store;
    QV::Rules::RulePackPtr pack;
    QV::Rules::ExecutorRegistry registry;
    const QV::Core::Geom::Geometry anchor = square(-1000, -1000, 10 * kSide + 2000);
    const std::string siruta = "54975";
    const std::string today = "2025-03-10 12:00:00";

    Fixture() {
        if (!store.openDir(scratch.path / "store")) std::abort();
        auto resolved = QV::Rules::PackResolver::resolve({demoRoot()}, "quorvia-demo-puz");
        if (!resolved) {
            std::fprintf(stderr, "demo pack: %s\n", resolved.error().message.c_str());
            std::abort();
        }
        pack = *resolved;
        if (!store.beginBatch()) std::abort();
        int n = 1;
        QV::Core::Model::AttributeMap plan;
        plan.set("SIRUTA", std::string("54975"));
        plan.set("Judet", std::string("Cluj"));
        plan.set("UAT", std::string("Cluj-Napoca"));
        plan.set("Data_aprob", std::string("2024-01-01"));
        plan.set("Data_exp", std::string("2034-01-01"));
        plan.set("AriePlan", 10.0 * kSide * 10.0 * kSide);
        add(store, n++, "PlanSpatial", square(0, 0, 10 * kSide), plan);
        const char* codes[] = {"L1a", "L2", "M1", "IS"};
        for (int i = 0; i < kSide; ++i) {
            for (int j = 0; j < kSide; ++j) {
                QV::Core::Model::AttributeMap zone;
                const std::string code = codes[(i + j) % 4];
                zone.set("Cod_ZF", code);
                zone.set("Tip_ZF", std::string("Zona"));
                zone.set("Cod_SZF", code + std::to_string(i) + "_" + std::to_string(j));
                zone.set("HILUCS_N1", std::string("1_PrimaryProduction"));
                zone.set("Data_aprob", std::string("2024-01-01"));
                zone.set("Arie_ZF", 100.0);
                add(store, n++, "ZFPropusa", square(10.0 * i, 10.0 * j, 10), zone);
            }
        }
        for (const char* code : codes) {
            QV::Core::Model::AttributeMap row;
            row.set("Cod_ZF_ZRS", std::string(code));
            row.set("Tip_Zona", std::string("Zona"));
            add(store, n++, "RegulamentLocalUrbanism", {}, row);
        }
        if (!store.commitBatch()) std::abort();
    }

    void clearShrunkCache() {
        if (!store.connection()->exec("UPDATE qv_features SET shrunkGeom = NULL, shrunkGen = NULL, shrunkParamsHash = NULL"))
            std::abort();
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

// Time between one outcome and the next: each rule's own time.
class TimingSink final : public QV::Rules::IResultSink {
public:
    std::map<std::string, double> seconds;
    void onRuleOutcome(std::uint64_t, const RuleRecord& rule, const RuleOutcome&) override {
        const auto now = Clock::now();
        seconds[rule.numar_regula + " (type " + std::to_string(rule.tip_regula_id) + ")"] +=
            std::chrono::duration<double>(now - last_).count();
        last_ = now;
    }
    void onRunState(std::uint64_t, std::int32_t state) override {
        if (state == 1) last_ = Clock::now();
    }

private:
    Clock::time_point last_ = Clock::now();
};

// Every layer the pack's data rules name, read once through a snapshot with its geometry.
double snapshotReadSeconds() {
    auto& f = fixture();
    const auto start = Clock::now();
    auto snapshot = QV::Store::openSnapshot(f.store);
    std::size_t rows = 0;
    for (const char* layer : {"PlanSpatial", "ZFPropusa", "RegulamentLocalUrbanism"}) {
        auto read = snapshot.featuresOfLayer(layer);
        if (!read) std::abort();
        rows += read->size();
    }
    benchmark::DoNotOptimize(rows);
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double runOnce(TimingSink& sink) {
    auto& f = fixture();
    QV::Rules::RuleRunner runner(f.registry, f.store);
    runner.setSink(&sink);
    const auto start = Clock::now();
    runner.run(f.pack, nullptr, {}, &f.anchor, &f.siruta, &f.today);
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void printRuleTimes(const char* title, const TimingSink& sink) {
    std::vector<std::pair<double, std::string>> byTime;
    for (const auto& [rule, s] : sink.seconds) byTime.emplace_back(s, rule);
    std::sort(byTime.rbegin(), byTime.rend());
    std::fprintf(stderr, "%s: time per rule\n", title);
    for (const auto& [s, rule] : byTime) std::fprintf(stderr, "  %-16s %10.1f ms\n", rule.c_str(), s * 1000);
}

void report(benchmark::State& state, double runSeconds, double baseSeconds) {
    state.counters["x_snapshot_read"] = runSeconds / baseSeconds;
    state.counters["run_ms"] = runSeconds * 1000;
    state.counters["snapshot_read_ms"] = baseSeconds * 1000;
}

void BM_DataRuleRunCold(benchmark::State& state) {
    double run = 0, base = 0;
    TimingSink sink;
    for (auto _ : state) {
        state.PauseTiming();
        fixture().clearShrunkCache();
        base = snapshotReadSeconds();
        state.ResumeTiming();
        sink = TimingSink();
        run = runOnce(sink);
    }
    printRuleTimes("cold run", sink);
    report(state, run, base);
}
BENCHMARK(BM_DataRuleRunCold)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_DataRuleRunWithShrunkCache(benchmark::State& state) {
    TimingSink warmup;
    fixture().clearShrunkCache();
    runOnce(warmup);  // writes the cache after the run
    double run = 0, base = 0;
    TimingSink sink;
    for (auto _ : state) {
        state.PauseTiming();
        base = snapshotReadSeconds();
        state.ResumeTiming();
        sink = TimingSink();
        run = runOnce(sink);
    }
    printRuleTimes("run with the shrunk-geometry cache", sink);
    report(state, run, base);
}
BENCHMARK(BM_DataRuleRunWithShrunkCache)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
