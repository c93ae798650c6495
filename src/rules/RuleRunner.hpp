#pragma once
// Runs the rules of one loaded pack against the working store: numbers the runs, opens a run's
// read snapshot and GEOS context, orders the rules by rule number, hands each rule to the executor
// of its type and reports every outcome and the run's states to a result sink.
//
// A run executes wholly on its caller's thread. run, runForExport and setSink must not overlap on
// one runner; runScoped touches neither the counter nor the runner's sink, so it may run on a
// worker beside them. An exception that escapes an executor becomes that rule's Error outcome.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "rules/ExecutorRegistry.hpp"
#include "rules/RulePack.hpp"
#include "rules/RuleExecutor.hpp"

namespace QV::Store {
class WorkingStore;
}

namespace QV::Rules {

class RuleRunner {
public:
    // Neither is owned; both must outlive the runner.
    RuleRunner(const ExecutorRegistry& registry, Store::WorkingStore& store);

    // The sink of run and runForExport; not owned, kept until set again.
    void setSink(IResultSink* sink) { sink_ = sink; }

    // The pack's data rules over a fresh snapshot of the store. Without a sink or a pack the number
    // is used up and nothing is reported. After a completed run the shrunk-geometry entries it
    // collected are written to the store (a failed write loses only cache entries).
    std::uint64_t run(const RulePackPtr& pack, const Core::Export::ExportStage* zipTree,
                      Core::Threads::CancelToken cancel, const Core::Geom::Geometry* uatAnchor,
                      const std::string* uatSiruta, const std::string* today);
    // The pack's ZIP archive rules, with no UAT, clock or cache entries.
    std::uint64_t runForExport(const RulePackPtr& pack, const Core::Export::ExportStage* zipTree,
                               Core::Threads::CancelToken cancel);
    // The pack's data rules over the caller's snapshot, reported to the caller's sink under the
    // caller's run number; scope-accepting rules with an entry in the table are limited to it.
    // Cache entries are appended to `shrunkWrites` (when given) for the caller to write.
    void runScoped(std::uint64_t runId, const RulePackPtr& pack, const Store::ReadSnapshot& snapshot,
                   IResultSink& sink, const ScopeTable* scope, const Core::Geom::Geometry* uatAnchor,
                   const std::string* uatSiruta, const std::string* today, Core::Threads::CancelToken cancel,
                   std::vector<Store::ShrunkCacheWrite>* shrunkWrites) const;
    void runScopedFor(std::uint64_t runId, const RulePackPtr& pack, const Store::ReadSnapshot& snapshot,
                      IResultSink& sink, const Core::Geom::Geometry* uatAnchor, const std::string* uatSiruta,
                      const std::string* today, Core::Threads::CancelToken cancel,
                      std::vector<Store::ShrunkCacheWrite>* shrunkWrites) const;

    // {"kitVersion", "planType", "validatorLine"} of the pack.
    static nlohmann::json packPinsJson(const RulePack& pack);

    // The rules in run order: by rule number, whole numbers (Store::parseInt64) by value, other
    // numbers by their bytes; equal numbers keep their stored order. The comparison is no strict
    // weak order when whole and other numbers mix, so a stable insertion sort orders them: it stays
    // in bounds and ends whatever the comparison answers.
    static std::vector<const RuleRecord*> orderRules(std::span<const RuleRecord> rules);

    // Runs the rules in the given order; false when the cancel flag stopped the run (Cancelled is
    // then reported), true when every rule was reached.
    static bool executeRules(IResultSink& sink, const ExecutorRegistry& registry, std::uint64_t runId,
                             std::span<const RuleRecord* const> rules, RunContext& context, const ScopeTable* scope);

private:
    const ExecutorRegistry& registry_;
    Store::WorkingStore& store_;
    IResultSink* sink_ = nullptr;
    std::uint64_t nextRun_ = 1;
};

}  // namespace QV::Rules
