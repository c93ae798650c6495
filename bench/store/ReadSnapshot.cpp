// A read snapshot's read of 50,000 features of one layer, and the same rows read with plain
// SQLite (same statement, bytes and texts copied, no JSON parsing); "x_plain" gives the snapshot's
// time as a multiple of the plain read. The cursor benchmark adds the decoding into features.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/AttributeMap.hpp"
#include "core/Uuid.hpp"
#include "store/FeatureHash.hpp"
#include "store/FeatureRepo.hpp"
#include "store/ReadSnapshot.hpp"
#include "store/StoreFeatureCursor.hpp"
#include "store/WorkingStore.hpp"

namespace {

using namespace QV;
using Clock = std::chrono::steady_clock;

constexpr int kFeatures = 50'000;
constexpr const char* kLayer = "ZFPropusa";

struct Scratch {
    std::filesystem::path path;
    Scratch() {
        path = std::filesystem::temp_directory_path() / ("qv-bench-snapshot-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
    }
    ~Scratch() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

// A store of 50,000 zones (a 6-point polygon, four attributes and a calculated area each), made once.
const std::filesystem::path& storeFile() {
    static Scratch scratch;
    static const std::filesystem::path file = [] {
        Store::WorkingStore store;
        if (!store.openDir(scratch.path / "store")) std::abort();
        auto written = store.withTransaction([](Store::SqliteDb& db) -> Core::Status {
            for (int i = 0; i < kFeatures; ++i) {
                const double x = 500000 + (i % 250) * 20.0, y = 400000 + (i / 250) * 20.0;
                auto geom = Core::Geom::Geometry::fromRings(
                    {{{x, y}, {x + 15, y}, {x + 15, y + 9}, {x + 7, y + 15}, {x, y + 9}, {x, y}}});
                Core::Model::AttributeMap attrs;
                attrs.set("Cod_ZF", std::string("L") + std::to_string(i % 7) + "a");
                attrs.set("Cod_SZF", std::string("S") + std::to_string(i % 13));
                attrs.set("POT", 35.0 + i % 10);
                attrs.set("Nr", std::int64_t{i});
                auto hash = Store::FeatureHash::compute(geom, attrs, kLayer);
                Core::Model::Feature f(Core::Uuid::random(), kLayer, std::move(geom), std::move(attrs), 1, hash);
                auto r = Store::FeatureRepo::insertElementFeature(db, f);
                if (!r) return r;
            }
            return db.exec("UPDATE qv_features SET calc = '{\"Arie_ZF\":202.5}'");
        });
        if (!written) std::abort();
        return store.databasePath();
    }();
    return file;
}

constexpr const char* kSelect =
    "SELECT f.feature_uuid, f.geom, f.attrs, f.calc FROM qv_features f"
    " JOIN qv_schema_layers l ON f.layer_id = l.layer_id WHERE l.name = ?1 AND f.state = 'active'"
    " ORDER BY f.pk";

struct PlainRow {
    std::string uuid;
    std::vector<unsigned char> geom;
    std::string attrs, calc;
};

std::size_t plainRead() {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(storeFile().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) std::abort();
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, kSelect, -1, &st, nullptr);
    sqlite3_bind_text(st, 1, kLayer, -1, SQLITE_STATIC);
    std::vector<PlainRow> rows;
    while (sqlite3_step(st) == SQLITE_ROW) {
        PlainRow r;
        r.uuid.assign(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), sqlite3_column_bytes(st, 0));
        const auto* g = static_cast<const unsigned char*>(sqlite3_column_blob(st, 1));
        r.geom.assign(g, g + sqlite3_column_bytes(st, 1));
        r.attrs.assign(reinterpret_cast<const char*>(sqlite3_column_text(st, 2)), sqlite3_column_bytes(st, 2));
        r.calc.assign(reinterpret_cast<const char*>(sqlite3_column_text(st, 3)), sqlite3_column_bytes(st, 3));
        rows.push_back(std::move(r));
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close_v2(db);
    return rows.size();
}

std::size_t snapshotRead() {
    auto snap = Store::ReadSnapshot::open(storeFile());
    auto rows = snap.featuresOfLayer(kLayer);
    if (!rows) std::abort();
    return rows->size();
}

// Seconds per read of the last run of each benchmark below, for the ratio.
double gSnapshotSeconds = 0;
double gPlainSeconds = 0;

template <class Read>
void timeReads(benchmark::State& state, Read read, double& secondsPerRead) {
    storeFile();
    const auto start = Clock::now();
    for (auto _ : state) benchmark::DoNotOptimize(read());
    secondsPerRead = std::chrono::duration<double>(Clock::now() - start).count() / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * kFeatures);
}

void BM_SnapshotFeaturesOfLayer(benchmark::State& state) { timeReads(state, snapshotRead, gSnapshotSeconds); }
BENCHMARK(BM_SnapshotFeaturesOfLayer)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_PlainSqliteSameRows(benchmark::State& state) { timeReads(state, plainRead, gPlainSeconds); }
BENCHMARK(BM_PlainSqliteSameRows)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Reports the two benchmarks above as one figure: the snapshot's time per read as a multiple of
// the plain read's. (Alternating the two reads inside one loop measures glibc's heap instead: each
// read then starts on the other's freed chunks.)
void BM_SnapshotToPlainRatio(benchmark::State& state) {
    if (gSnapshotSeconds <= 0 || gPlainSeconds <= 0) {
        state.SkipWithError("run together with BM_SnapshotFeaturesOfLayer and BM_PlainSqliteSameRows");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(gSnapshotSeconds);
    state.counters["x_plain"] = gSnapshotSeconds / gPlainSeconds;
    state.counters["snapshot_ms"] = gSnapshotSeconds * 1000;
    state.counters["plain_ms"] = gPlainSeconds * 1000;
}
BENCHMARK(BM_SnapshotToPlainRatio)->Iterations(1);

// The whole path of an export: snapshot, rows, then every row decoded into a feature.
void BM_CursorDrain(benchmark::State& state) {
    storeFile();
    for (auto _ : state) {
        auto snap = Store::ReadSnapshot::open(storeFile());
        auto cursor = Store::MultiLayerFeatureCursor::open(snap, {kLayer});
        if (!cursor) std::abort();
        std::size_t n = 0;
        while (auto f = cursor->next()) ++n;
        benchmark::DoNotOptimize(n);
    }
    state.SetItemsProcessed(state.iterations() * kFeatures);
}
BENCHMARK(BM_CursorDrain)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
