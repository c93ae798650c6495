#include "rules/RuleRunner.hpp"

#include <exception>

#include "core/geos/GeosContext.hpp"
#include "store/ParseInt64.hpp"
#include "store/ReadSnapshot.hpp"
#include "store/WorkingStore.hpp"

namespace QV::Rules {

namespace {

// True when rule a runs before rule b.
bool runsBefore(const RuleRecord& a, const RuleRecord& b) {
    const auto x = Store::parseInt64(a.numar_regula);
    const auto y = Store::parseInt64(b.numar_regula);
    if (x && y) return *x < *y;
    return a.numar_regula < b.numar_regula;
}

RuleOutcome outcomeOf(const IRuleExecutor& executor, const RuleRecord& rule, RunContext& context) {
    try {
        ExecResult result = executor.execute(rule, context);
        if (!result) return errorOutcome(std::move(result.error().message));
        return std::move(*result);
    } catch (const std::exception& e) {
        return errorOutcome(std::string("rule executor failed: ") + e.what());
    } catch (...) {
        return errorOutcome("rule executor failed: unknown error");
    }
}

}  // namespace

RuleRunner::RuleRunner(const ExecutorRegistry& registry, Store::WorkingStore& store)
    : registry_(registry), store_(store) {}

nlohmann::json RuleRunner::packPinsJson(const RulePack& pack) {
    return {{"validatorLine", pack.validatorLine},
            {"kitVersion", pack.kitVersion},
            {"planType", std::string(planTypeText(static_cast<std::int32_t>(pack.planType)))}};
}

std::vector<const RuleRecord*> RuleRunner::orderRules(std::span<const RuleRecord> rules) {
    std::vector<const RuleRecord*> order;
    order.reserve(rules.size());
    for (const RuleRecord& r : rules) order.push_back(&r);
    // Insertion sort: an element moves left only past elements it strictly runs before, so equal
    // numbers keep their order; each step stays within [0, i].
    for (std::size_t i = 1; i < order.size(); ++i) {
        const RuleRecord* current = order[i];
        std::size_t j = i;
        while (j > 0 && runsBefore(*current, *order[j - 1])) {
            order[j] = order[j - 1];
            --j;
        }
        order[j] = current;
    }
    return order;
}

bool RuleRunner::executeRules(IResultSink& sink, const ExecutorRegistry& registry, std::uint64_t runId,
                              std::span<const RuleRecord* const> rules, RunContext& context, const ScopeTable* scope) {
    for (const RuleRecord* rule : rules) {
        if (context.cancelToken().isCancelled()) {
            context.scope = nullptr;
            sink.onRunState(runId, static_cast<std::int32_t>(RunState::Cancelled));
            return false;
        }
        const IRuleExecutor* executor = registry.find(rule->tip_regula_id);
        if (executor == nullptr) {
            sink.onRuleOutcome(runId, *rule,
                               errorOutcome("rule type " + std::to_string(rule->tip_regula_id) +
                                            " not implemented locally — run the official validator"));
            continue;
        }
        context.scope = nullptr;
        if (scope != nullptr && executor->acceptsScope()) {
            const auto it = scope->find(rule->numar_regula);
            if (it != scope->end() && it->second) context.scope = it->second.get();
        }
        const RuleOutcome outcome = outcomeOf(*executor, *rule, context);
        context.scope = nullptr;
        sink.onRuleOutcome(runId, *rule, outcome);
    }
    return true;
}

std::uint64_t RuleRunner::run(const RulePackPtr& pack, const Core::Export::ExportStage* zipTree,
                              Core::Threads::CancelToken cancel, const Core::Geom::Geometry* uatAnchor,
                              const std::string* uatSiruta, const std::string* today) {
    const std::uint64_t runId = nextRun_++;
    if (sink_ == nullptr || !pack) return runId;
    IResultSink& sink = *sink_;
    sink.onRunState(runId, static_cast<std::int32_t>(RunState::Started));
    std::vector<Store::ShrunkCacheWrite> writes;
    {
        const Store::ReadSnapshot snapshot = Store::openSnapshot(store_);
        Core::GeosContext geos;
        const nlohmann::json pins = packPinsJson(*pack);
        const auto schema = pack->templateSchema();
        RunContext context(snapshot, geos, pack->vocabularies(), pins, zipTree, uatAnchor, uatSiruta, today,
                           schema.get(), std::move(cancel));
        context.shrunkWrites = &writes;
        const auto order = orderRules(pack->dataRules());
        if (!executeRules(sink, registry_, runId, order, context, nullptr)) return runId;
        sink.onRunState(runId, static_cast<std::int32_t>(RunState::Finished));
    }
    // Written once the run's read transaction has ended: outside WAL an open reader would block it.
    if (!writes.empty()) (void)store_.writeShrunkCache(writes);
    return runId;
}

std::uint64_t RuleRunner::runForExport(const RulePackPtr& pack, const Core::Export::ExportStage* zipTree,
                                       Core::Threads::CancelToken cancel) {
    const std::uint64_t runId = nextRun_++;
    if (sink_ == nullptr || !pack) return runId;
    IResultSink& sink = *sink_;
    sink.onRunState(runId, static_cast<std::int32_t>(RunState::Started));
    const Store::ReadSnapshot snapshot = Store::openSnapshot(store_);
    Core::GeosContext geos;
    const nlohmann::json pins = packPinsJson(*pack);
    const auto schema = pack->templateSchema();
    RunContext context(snapshot, geos, pack->vocabularies(), pins, zipTree, nullptr, nullptr, nullptr, schema.get(),
                       std::move(cancel));
    const auto order = orderRules(pack->zipRules());
    if (executeRules(sink, registry_, runId, order, context, nullptr))
        sink.onRunState(runId, static_cast<std::int32_t>(RunState::Finished));
    return runId;
}

void RuleRunner::runScoped(std::uint64_t runId, const RulePackPtr& pack, const Store::ReadSnapshot& snapshot,
                           IResultSink& sink, const ScopeTable* scope, const Core::Geom::Geometry* uatAnchor,
                           const std::string* uatSiruta, const std::string* today, Core::Threads::CancelToken cancel,
                           std::vector<Store::ShrunkCacheWrite>* shrunkWrites) const {
    if (!pack) return;
    sink.onRunState(runId, static_cast<std::int32_t>(RunState::Started));
    Core::GeosContext geos;
    const nlohmann::json pins = packPinsJson(*pack);
    const auto schema = pack->templateSchema();
    RunContext context(snapshot, geos, pack->vocabularies(), pins, nullptr, uatAnchor, uatSiruta, today, schema.get(),
                       std::move(cancel));
    context.shrunkWrites = shrunkWrites;
    const auto order = orderRules(pack->dataRules());
    if (executeRules(sink, registry_, runId, order, context, scope))
        sink.onRunState(runId, static_cast<std::int32_t>(RunState::Finished));
}

void RuleRunner::runScopedFor(std::uint64_t runId, const RulePackPtr& pack, const Store::ReadSnapshot& snapshot,
                              IResultSink& sink, const Core::Geom::Geometry* uatAnchor, const std::string* uatSiruta,
                              const std::string* today, Core::Threads::CancelToken cancel,
                              std::vector<Store::ShrunkCacheWrite>* shrunkWrites) const {
    runScoped(runId, pack, snapshot, sink, nullptr, uatAnchor, uatSiruta, today, std::move(cancel), shrunkWrites);
}

}  // namespace QV::Rules
