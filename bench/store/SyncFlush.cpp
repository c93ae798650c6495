// A sync flush of 10,000 element changes: every element upserted once (a new feature), then every
// other element orphaned. Also given as a multiple of the time plain SQLite takes to insert the
// same number of rows in one transaction (the counter "x_plain_insert").

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/Uuid.hpp"
#include "store/Feature.hpp"
#include "store/FeatureHash.hpp"
#include "store/WorkingStore.hpp"
#include "support/PlainSqliteInsert.hpp"

namespace {

using namespace QV;
using Clock = std::chrono::steady_clock;

constexpr int kElements = 10'000;

struct Scratch {
    std::filesystem::path path;
    Scratch() {
        static int n = 0;
        path = std::filesystem::temp_directory_path() /
               ("qv-bench-sync-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
        std::filesystem::create_directories(path);
    }
    ~Scratch() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

std::string elementGuid(int i) {
    char text[40];
    std::snprintf(text, sizeof text, "%08x-0000-4000-8000-%012x", i, i);
    return text;
}

Core::Model::Feature zone(int i) {
    const double x = 500000 + (i % 100) * 20.0;
    const double y = 400000 + (i / 100) * 20.0;
    auto geometry = Core::Geom::Geometry::fromRings(
        {{{x, y}, {x + 15, y}, {x + 15, y + 15}, {x, y + 15}, {x, y}}});
    Core::Model::AttributeMap attrs;
    attrs.set("Cod_ZF", std::string("L1a"));
    Core::Model::Feature f(Core::Uuid::random(), "ZFPropusa", std::move(geometry), std::move(attrs), 1, {});
    return f;
}

void BM_SyncFlush10k(benchmark::State& state) {
    std::vector<Core::Model::Feature> features;
    features.reserve(kElements);
    for (int i = 0; i < kElements; ++i) features.push_back(zone(i));
    double plain = 0;
    double flush = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Scratch scratch;
        auto store = Store::WorkingStore::openStandalone(scratch.path);
        if (!store) {
            state.SkipWithError(store.error().message.c_str());
            return;
        }
        plain = Bench::plainSqliteInsertSeconds(scratch.path, kElements);
        state.ResumeTiming();
        const auto t0 = Clock::now();
        for (int i = 0; i < kElements; ++i) {
            auto r = (*store)->upsertFromSync(features[static_cast<size_t>(i)], elementGuid(i), 1);
            if (!r) {
                state.SkipWithError(r.error().message.c_str());
                return;
            }
        }
        for (int i = 0; i < kElements; i += 2) {
            auto r = (*store)->orphanFromSync(elementGuid(i));
            if (!r) {
                state.SkipWithError(r.error().message.c_str());
                return;
            }
        }
        flush = std::chrono::duration<double>(Clock::now() - t0).count();
        state.PauseTiming();
        (*store)->close();
        state.ResumeTiming();
    }
    state.counters["plain_insert_s"] = plain;
    state.counters["x_plain_insert"] = plain > 0 ? flush / plain : 0;
}

}  // namespace

BENCHMARK(BM_SyncFlush10k)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
