// Checkpoint and restore of a 100,000-row journal, each also given as a multiple of the time
// plain SQLite takes to insert the same rows in one transaction (the counter "x_plain_insert").

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/Uuid.hpp"
#include "store/Journal.hpp"

namespace {

using QV::Store::Journal;
using QV::Store::JournalRow;
using Clock = std::chrono::steady_clock;

constexpr int kRows = 100'000;

// A folder of its own under the system's temporary folder, removed with its content.
struct Scratch {
    std::filesystem::path path;
    Scratch() {
        static int n = 0;
        path = std::filesystem::temp_directory_path() /
               ("qv-bench-journal-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
        std::filesystem::create_directories(path);
    }
    ~Scratch() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

// Rows shaped like the sync coordinator's: 2,000 features, a feature state of a few hundred
// bytes as the new blob, every tenth row with the old state too.
const std::vector<JournalRow>& rows() {
    static const std::vector<JournalRow> all = [] {
        std::vector<QV::Core::Uuid> features;
        for (int i = 0; i < 2000; ++i) features.push_back(QV::Core::Uuid::random());
        const char* kinds[] = {"create", "attrs", "classification", "geometry"};
        std::vector<JournalRow> out;
        out.reserve(kRows);
        std::uint32_t x = 12345;
        for (int i = 0; i < kRows; ++i) {
            JournalRow r;
            r.uuid = features[static_cast<std::size_t>(i) % features.size()].toString();
            r.gen = i / 2000 + 1;
            r.kind = kinds[i % 4];
            r.new_blob.resize(200 + static_cast<std::size_t>(i % 97));
            for (auto& b : r.new_blob) {
                x = x * 1664525u + 1013904223u;
                b = static_cast<std::uint8_t>((x >> 24) % 40);  // coordinates and text: partly compressible
            }
            if (i % 10 == 0) r.old_blob = r.new_blob;
            r.author = R"({"display":"Ana Pop","tw":null,"machine":""})";
            r.ts = "2025-03-01T10:00:00Z";
            r.cause = "Dirty";
            out.push_back(std::move(r));
        }
        return out;
    }();
    return all;
}

// The same rows into the same table by plain SQLite: one prepared statement, one transaction.
double plainInsertSeconds(const std::filesystem::path& file) {
    Journal schema;  // the file and table exactly as the journal makes them
    if (!schema.open(file)) std::abort();
    schema.close();
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    const auto start = Clock::now();
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO qv_history(uuid, gen, kind, old_blob, new_blob, author, ts, cause) "
                       "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)",
                       -1, &st, nullptr);
    for (const auto& r : rows()) {
        sqlite3_bind_text(st, 1, r.uuid.data(), static_cast<int>(r.uuid.size()), SQLITE_STATIC);
        sqlite3_bind_int64(st, 2, r.gen);
        sqlite3_bind_text(st, 3, r.kind.data(), static_cast<int>(r.kind.size()), SQLITE_STATIC);
        if (r.old_blob.empty()) sqlite3_bind_null(st, 4);
        else sqlite3_bind_blob(st, 4, r.old_blob.data(), static_cast<int>(r.old_blob.size()), SQLITE_STATIC);
        sqlite3_bind_blob(st, 5, r.new_blob.data(), static_cast<int>(r.new_blob.size()), SQLITE_STATIC);
        sqlite3_bind_text(st, 6, r.author.data(), static_cast<int>(r.author.size()), SQLITE_STATIC);
        sqlite3_bind_text(st, 7, r.ts.data(), static_cast<int>(r.ts.size()), SQLITE_STATIC);
        sqlite3_bind_text(st, 8, r.cause.data(), static_cast<int>(r.cause.size()), SQLITE_STATIC);
        if (sqlite3_step(st) != SQLITE_DONE) std::abort();
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    sqlite3_close(db);
    return seconds;
}

// The baseline of the ratio: the best of three plain inserts, measured once per process.
double baselineSeconds() {
    static const double best = [] {
        double b = 1e9;
        for (int i = 0; i < 3; ++i) {
            Scratch s;
            b = std::min(b, plainInsertSeconds(s.path / "plain.sqlite"));
        }
        return b;
    }();
    return best;
}

// A journal holding every row, written once.
struct FilledJournal {
    Scratch scratch;
    Journal journal;
    FilledJournal() {
        if (!journal.open(scratch.path / "journal.sqlite")) std::abort();
        if (!journal.appendBatch(rows())) std::abort();
    }
};

FilledJournal& filled() {
    static FilledJournal j;
    return j;
}

const std::vector<std::uint8_t>& fullPayload() {
    static const std::vector<std::uint8_t> payload = [] {
        auto cp = filled().journal.checkpointSegment({});
        if (!cp) std::abort();
        return cp->payload;
    }();
    return payload;
}

void report(benchmark::State& state, double totalSeconds) {
    const double perIteration = totalSeconds / static_cast<double>(state.iterations());
    state.counters["x_plain_insert"] = perIteration / baselineSeconds();
    state.counters["rows"] = kRows;
}

void BM_PlainSqliteInsert(benchmark::State& state) {
    double total = 0;
    for (auto _ : state) {
        Scratch s;
        const double seconds = plainInsertSeconds(s.path / "plain.sqlite");
        state.SetIterationTime(seconds);
        total += seconds;
    }
    report(state, total);
}

void BM_JournalAppendBatch(benchmark::State& state) {
    double total = 0;
    for (auto _ : state) {
        Scratch s;
        Journal j;
        if (!j.open(s.path / "journal.sqlite")) std::abort();
        const auto start = Clock::now();
        if (!j.appendBatch(rows())) std::abort();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        total += seconds;
    }
    report(state, total);
}

// The first checkpoint of a project: every row read, encoded, cut, digested and compressed.
void BM_Checkpoint(benchmark::State& state) {
    Journal& j = filled().journal;
    double total = 0;
    std::size_t size = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        auto cp = j.checkpointSegment({});
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        if (!cp) std::abort();
        size = cp->payload.size();
        state.SetIterationTime(seconds);
        total += seconds;
    }
    report(state, total);
    state.counters["payload_bytes"] = static_cast<double>(size);
}

// A later save with 100 new rows: the whole payload is decoded and written again.
void BM_CheckpointAfterMoreRows(benchmark::State& state) {
    Scratch s;
    Journal j;
    if (!j.open(s.path / "journal.sqlite")) std::abort();
    if (!j.appendBatch(rows())) std::abort();
    auto first = j.checkpointSegment({});
    if (!first) std::abort();
    if (!j.appendBatch(std::span(rows()).first(100))) std::abort();
    double total = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        auto cp = j.checkpointSegment(first->payload);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        if (!cp || cp->segments.size() != 1) std::abort();
        state.SetIterationTime(seconds);
        total += seconds;
    }
    report(state, total);
}

// Opening the project on another computer: every row verified and imported into a new journal.
void BM_RestoreIntoNewJournal(benchmark::State& state) {
    const auto& payload = fullPayload();
    double total = 0;
    for (auto _ : state) {
        Scratch s;
        Journal j;
        if (!j.open(s.path / "journal.sqlite")) std::abort();
        const auto start = Clock::now();
        auto r = j.restore(payload);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        if (!r || r->importedInserted != kRows) std::abort();
        state.SetIterationTime(seconds);
        total += seconds;
    }
    report(state, total);
}

// Opening the project where it was written: every row verified, none written.
void BM_RestoreOwnPayload(benchmark::State& state) {
    const auto& payload = fullPayload();
    Journal& j = filled().journal;
    double total = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        auto r = j.restore(payload);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        if (!r || r->ownPresent != kRows) std::abort();
        state.SetIterationTime(seconds);
        total += seconds;
    }
    report(state, total);
}

}  // namespace

BENCHMARK(BM_PlainSqliteInsert)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_JournalAppendBatch)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Checkpoint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CheckpointAfterMoreRows)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RestoreIntoNewJournal)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RestoreOwnPayload)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
