// The sync coordinator against the stand-in host, each figure a ratio to a baseline measured in
// the same run:
// - a flush of 10,000 pending own changes (every element read, hashed, inserted with its link and
//   journalled) against plain SQLite inserting the same number of rows in one transaction
//   ("x_plain_sqlite");
// - the attach scan of 10,000 own elements until the store is in step (observe, queue, flush)
//   against reading the same elements through IElementStore::read alone ("x_read_only");
// - the reconcile audit that follows every project open, over the same 10,000 elements once the
//   store is in step, against the same read-only loop ("x_read_only").

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "acbridge/common/IElementStore.hpp"
#include "acbridge/common/ObserverHub.hpp"
#include "acbridge/common/StraturiQv.hpp"
#include "addon/features/ReconcileService.hpp"
#include "addon/features/SyncCoordinator.hpp"
#include "api/Host.hpp"
#include "support/OwnZones.hpp"
#include "core/UserData.hpp"
#include "store/WorkingStore.hpp"
#include "support/PlainSqliteInsert.hpp"
#include "support/SyncServices.hpp"

namespace QV::Addon::Svc {
namespace {

using Clock = std::chrono::steady_clock;
constexpr int kElements = 10'000;

// A hub that only records: the benchmark drives the coordinator itself.
class QuietHub final : public AcBridge::IObserverHub {
public:
    Core::Status start(AcBridge::IDirtySink*) override { return {}; }
    void stop() override {}
    Core::Status observeElements(std::span<const AcBridge::AcGuid>) override { return {}; }
};

struct Scratch {
    std::filesystem::path path;
    Scratch() {
        static int n = 0;
        path = std::filesystem::temp_directory_path() /
               ("qv-bench-coordinator-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
        std::filesystem::create_directories(path);
        ::setenv("QV_DATA_ROOT", path.c_str(), 1);
    }
    ~Scratch() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

// A project of 10,000 adopted zones, and the coordinator over it with fresh stores.
struct Rig : Bench::SyncServices {
    Scratch scratch;  // sets QV_DATA_ROOT before the coordinator opens its stores there
    std::unique_ptr<SyncCoordinator> sync = newCoordinator();
    QuietHub hub;
    std::vector<AcBridge::AcGuid> guids;

    Rig() {
        host.test().setLogging(false);
        const Host::Code c = Bench::makeOwnZones(host, kElements, &guids);
        if (c != Host::kOk) std::abort();
        host.loop().runPending();
        if (!sync->openStores()) std::abort();
    }

    // The stores close before the scratch folder goes.
    ~Rig() {
        sync.reset();
        store.close();
        journal.close();
    }

    std::uint64_t inStore() { return sync->stats().rowsInserted; }
};

void BM_Flush10kPendingChanges(benchmark::State& state) {
    double plain = 0, flush = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto rig = std::make_unique<Rig>();
        plain = Bench::plainSqliteInsertSeconds(rig->scratch.path, kElements);
        for (const auto& g : rig->guids) {
            AcBridge::ElementEvent e;
            e.guid = g;
            e.cause = AcBridge::ElementEventCause::Changed;
            e.own = true;
            rig->sync->onElementEvent(e);
        }
        state.ResumeTiming();
        const auto t0 = Clock::now();
        rig->sync->setForceFlush();
        (void)rig->sync->flushNow();
        flush = std::chrono::duration<double>(Clock::now() - t0).count();
        state.PauseTiming();
        if (rig->inStore() != kElements) state.SkipWithError("the flush did not write every row");
        rig.reset();
        state.ResumeTiming();
    }
    state.counters["plain_sqlite_s"] = plain;
    state.counters["x_plain_sqlite"] = plain > 0 ? flush / plain : 0;
}

void BM_AttachScan10kOwnElements(benchmark::State& state) {
    double readOnly = 0, scan = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto rig = std::make_unique<Rig>();
        {
            const auto t0 = Clock::now();
            std::size_t read = 0;
            for (const auto& g : rig->services.elements->ownElements())
                if (rig->services.elements->read(g)) ++read;
            readOnly = std::chrono::duration<double>(Clock::now() - t0).count();
            benchmark::DoNotOptimize(read);
        }
        (void)rig->sync->startObservers(rig->hub);
        state.ResumeTiming();
        const auto t0 = Clock::now();
        (void)rig->sync->attachScan();
        while (rig->inStore() < kElements && rig->host.loop().runPending(1) > 0) {
        }
        scan = std::chrono::duration<double>(Clock::now() - t0).count();
        state.PauseTiming();
        if (rig->inStore() != kElements) state.SkipWithError("the store is not in step");
        rig->sync->stopObservers();
        rig.reset();
        state.ResumeTiming();
    }
    state.counters["read_only_s"] = readOnly;
    state.counters["x_read_only"] = readOnly > 0 ? scan / readOnly : 0;
}

void BM_ReconcileAudit10kInStep(benchmark::State& state) {
    double readOnly = 0, audit = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto rig = std::make_unique<Rig>();
        for (const auto& g : rig->guids) {
            AcBridge::ElementEvent e;
            e.guid = g;
            e.cause = AcBridge::ElementEventCause::Created;
            e.own = true;
            rig->sync->onElementEvent(e);
        }
        rig->sync->setForceFlush();
        (void)rig->sync->flushNow();
        ReconcileService reconcile(*rig->services.elements, rig->store, *rig->sync, rig->journalService);
        {
            const auto t0 = Clock::now();
            std::size_t read = 0;
            for (const auto& g : rig->services.elements->ownElements())
                if (rig->services.elements->read(g)) ++read;
            readOnly = std::chrono::duration<double>(Clock::now() - t0).count();
            benchmark::DoNotOptimize(read);
        }
        state.ResumeTiming();
        const auto t0 = Clock::now();
        auto report = reconcile.audit();
        audit = std::chrono::duration<double>(Clock::now() - t0).count();
        state.PauseTiming();
        if (!report || report->checked != kElements || report->mismatched != 0)
            state.SkipWithError("the audit did not find the store in step");
        rig.reset();
        state.ResumeTiming();
    }
    state.counters["read_only_s"] = readOnly;
    state.counters["x_read_only"] = readOnly > 0 ? audit / readOnly : 0;
}

}  // namespace
}  // namespace QV::Addon::Svc

BENCHMARK(QV::Addon::Svc::BM_Flush10kPendingChanges)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(QV::Addon::Svc::BM_AttachScan10kOwnElements)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(QV::Addon::Svc::BM_ReconcileAudit10kInStep)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
