#include "addon/features/ValidationService.hpp"

#include <ctime>
#include <exception>
#include <utility>

#include "acbridge/common/IAcHost.hpp"
#include "acbridge/common/MainThreadExecutor.hpp"
#include "addon/app/PacheteReguli.hpp"
#include "addon/svc/ProjectService.hpp"
#include "core/Ceas.hpp"
#include "core/Log.hpp"
#include "rules/PackResolver.hpp"
#include "rules/ReportSink.hpp"
#include "rules/RulePackLoader.hpp"
#include "rules/RulePackVerifier.hpp"
#include "rules/RuleRunner.hpp"
#include "store/ReadSnapshot.hpp"
#include "store/WorkerPool.hpp"
#include "store/WorkingStore.hpp"

namespace QV::Addon::Svc {

namespace {

constexpr const char* kValidationWhere = "ValidationService::runTier1";
constexpr std::string_view kValidationLog = "addon.validation";

std::chrono::steady_clock::time_point ceasImplicit() {
    return std::chrono::steady_clock::time_point(std::chrono::nanoseconds(Ceas::SteadyNanos()));
}

}  // namespace

// One background job, shared by the main thread and the worker; not changed once prepared.
struct ValidationService::RevalJob {
    Rules::RulePackPtr pack;
    std::shared_ptr<Store::ReadSnapshot> snapshot;
    std::optional<Core::Model::UatAnchor> anchor;
    std::string runDate;
    std::uint64_t cursor = 0;
    std::uint64_t runNumber = 0;
    std::shared_ptr<const Tier0Scope> scope;
    bool hasScope = false;
    Core::Uuid projectGuid;
    std::string pin;
    std::uint64_t generation = 0;
    AfterRunHook afterRunHook;
};

// Counted in activeJobs from submission until the worker body ends, or until the pool destroys
// the task unrun (a pool that stops drops what is submitted meanwhile).
struct ValidationService::JobTicket {
    ValidationService* service;
    bool ended = false;
    explicit JobTicket(ValidationService* s) : service(s) {}
    JobTicket(const JobTicket&) = delete;
    JobTicket& operator=(const JobTicket&) = delete;
    void end() {
        if (ended) return;
        ended = true;
        service->jobEnded();
    }
    ~JobTicket() { end(); }
};

ValidationService::ValidationService() : clock_(ceasImplicit), aliveToken_(std::make_shared<int>(0)) {}

ValidationService::ValidationService(AcBridge::IAcHost& host, Rules::RuleRunner& runner,
                                     const Rules::ExecutorRegistry& registry, Store::WorkingStore& store,
                                     Core::IProcessRunner* processRunner, ProjectService& projectService,
                                     AcBridge::IAddOnObjectStore* objects,
                                     Core::Threads::IMainThreadExecutor& mainExecutor, AnchorReader anchorReader,
                                     Core::WorkerPool& workerPool)
    : host_(&host),
      runner_(&runner),
      registry_(&registry),
      store_(&store),
      processRunner_(processRunner),
      projectService_(&projectService),
      objects_(objects),
      mainExecutor_(&mainExecutor),
      anchorReader_(std::move(anchorReader)),
      workerPool_(&workerPool),
      clock_(ceasImplicit),
      aliveToken_(std::make_shared<int>(0)) {}

ValidationService::~ValidationService() {
    stopping_ = true;
    std::unique_lock lock(mutex_);
    jobsDone_.wait(lock, [this] { return activeJobs_ == 0; });
}

void ValidationService::jobEnded() {
    // Notified under the lock: the destructor may return (and destroy the condition) as soon as
    // it sees zero.
    std::lock_guard lock(mutex_);
    --activeJobs_;
    jobsDone_.notify_all();
}

Core::Error ValidationService::notFoundError(std::string message) {
    return Core::Error{Core::ErrorCode::NotFound, std::move(message), kValidationWhere};
}

void ValidationService::setRunCallbacks(std::function<void()> onRunStarted,
                                        std::function<void(const Tier1Summary*)> onRunFinished) {
    onRunStarted_ = std::move(onRunStarted);
    onRunFinished_ = std::move(onRunFinished);
}

std::int64_t ValidationService::nowMs() const {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(clock_().time_since_epoch()).count();
    return ns / 1'000'000;
}

// ---- changes and the debounce ----

void ValidationService::noteChangedFeatures(std::span<const FeatureChange> changes) {
    for (const auto& c : changes) changes_[c.layer].insert(c.featureUuid);
}

ValidationService::ChangeSet ValidationService::drainChanges() { return std::exchange(changes_, {}); }

void ValidationService::noteChange() {
    if (stopping_) return;
    lastChangeMs_ = nowMs();
    resultStale_ = true;
    if (!mainExecutor_) return;
    if (!checkPending_.exchange(true)) postDebounceCheck(quietPeriodMs);
}

void ValidationService::postDebounceCheck(std::int64_t delayMs) {
    std::weak_ptr<int> alive = aliveToken_;
    try {
        mainExecutor_->postAfter(std::chrono::milliseconds(delayMs < 0 ? 0 : delayMs), [this, alive] {
            if (alive.expired()) return;
            debounceCheck();
        });
    } catch (...) {
        checkPending_ = false;
    }
}

void ValidationService::debounceCheck() {
    checkPending_ = false;
    if (stopping_) return;
    if (lastChangeMs_ != 0) {
        const std::int64_t quietFor = nowMs() - lastChangeMs_;
        if (quietFor < quietPeriodMs) {
            // Not quiet yet: one more check when the quiet period of the last change ends.
            if (checkPending_.exchange(true)) return;
            postDebounceCheck(quietPeriodMs - quietFor);
            return;
        }
    }
    kickRevalidate();
}

void ValidationService::kickRevalidate() {
    if (stopping_ || !attached()) return;
    if (running_) {
        rerunRequested_ = true;
        return;
    }
    auto job = prepareRevalJob();
    if (!job) return;
    running_ = true;
    {
        std::lock_guard lock(mutex_);
        ++activeJobs_;
    }
    auto ticket = std::make_shared<JobTicket>(this);
    try {
        std::weak_ptr<int> alive = aliveToken_;
        workerPool_->submit([this, alive, job, ticket](Core::Threads::WorkerContext& context) {
            revalidateOnWorker(job, alive, context.token());
            ticket->end();
        });
        ticket.reset();
        if (onRunStarted_) onRunStarted_();
    } catch (...) {
        if (ticket) ticket->end();
        running_ = false;
        needFullRun_ = true;
    }
}

std::shared_ptr<const ValidationService::RevalJob> ValidationService::prepareRevalJob() {
    if (!store_->isOpen()) return nullptr;
    auto pins = projectService_->loadPins();
    if (!pins || pins->projectGuid == Core::Uuid() || pins->rulepackId.empty()) return nullptr;
    auto pack = pinnedPack(pins->rulepackId);
    if (!pack) return nullptr;
    std::optional<Core::Model::UatAnchor> anchor;
    if (anchorReader_) {
        auto read = anchorReader_();
        if (!read) return nullptr;
        anchor = std::move(*read);
    }

    const ChangeSet changes = drainChanges();
    auto scope = decideScope(changes, *pins,
                             {needFullRun_, keptResult_ ? &*keptResult_ : nullptr, keptResultProject_, keptResultPin_,
                              maxScopedChanges});

    auto snapshot = std::make_shared<Store::ReadSnapshot>(Store::ReadSnapshot::open(store_->databasePath()));
    if (!snapshot->isOpen()) {
        needFullRun_ = true;
        return nullptr;
    }
    auto job = std::make_shared<RevalJob>();
    job->pack = std::move(*pack);
    job->snapshot = std::move(snapshot);
    job->projectGuid = pins->projectGuid;
    job->pin = pins->rulepackId;
    job->anchor = std::move(anchor);
    job->runDate = localTimestamp();
    auto cursor = job->snapshot->generationSum();
    job->cursor = cursor ? static_cast<std::uint64_t>(*cursor) : 0;
    job->runNumber = runSequence_.fetch_add(1) + 1;
    job->hasScope = scope != nullptr;
    job->scope = std::move(scope);
    job->afterRunHook = afterRunHook;
    job->generation = ++generation_;
    needFullRun_ = false;
    return job;
}

void ValidationService::revalidateOnWorker(const std::shared_ptr<const RevalJob>& job, const std::weak_ptr<int>& alive,
                                           Core::Threads::CancelToken cancel) {
    Core::Threads::IMainThreadExecutor& main = *mainExecutor_;
    const Core::Uuid project = job->projectGuid;
    const std::string pin = job->pin;
    const std::uint64_t generation = job->generation;
    try {
        Rules::ReportSink sink;
        const Core::Geom::Geometry* boundary = nullptr;
        const std::string* siruta = nullptr;
        if (job->anchor) {
            if (!job->anchor->geometry.isEmpty()) boundary = &job->anchor->geometry;
            if (!job->anchor->siruta.empty()) siruta = &job->anchor->siruta;
        }
        auto shrunk = std::make_shared<std::vector<Store::ShrunkCacheWrite>>();
        if (job->hasScope)
            runner_->runScoped(job->runNumber, job->pack, *job->snapshot, sink, job->scope.get(), boundary, siruta,
                               &job->runDate, cancel, shrunk.get());
        else
            runner_->runScopedFor(job->runNumber, job->pack, *job->snapshot, sink, boundary, siruta, &job->runDate,
                                  cancel, shrunk.get());
        auto summary = std::make_shared<const Tier1Summary>(buildSummary(job->runNumber, *job->pack, sink, job->cursor));

        bool resultPosted = false;
        try {
            main.post([this, alive, summary, project, pin, generation] {
                if (alive.expired()) return;
                keepResult(*summary, project, pin, generation);
                if (onResultKept) onResultKept();
            });
            resultPosted = true;
        } catch (...) {
        }
        if (job->afterRunHook) {
            try {
                (void)job->afterRunHook(*job->snapshot, job->pack, project, job->cursor);
            } catch (const std::exception& e) {
                Log::error(kValidationLog, std::string("after-run hook failed: ") + e.what());
            } catch (...) {
                Log::error(kValidationLog, "after-run hook failed");
            }
        }
        main.post([this, alive, summary, shrunk, project, pin, generation, resultPosted] {
            if (alive.expired()) return;
            if (store_->isOpen()) (void)store_->writeShrunkCache(*shrunk);
            finishRun(summary.get(), project, pin, generation);
            if (!resultPosted && onResultKept) onResultKept();
        });
    } catch (...) {
        try {
            main.post([this, alive, project, pin, generation] {
                if (alive.expired()) return;
                finishRun(nullptr, project, pin, generation);
            });
        } catch (...) {
            Log::error(kValidationLog, "could not hand a failed run back to the main thread");
        }
    }
}

void ValidationService::keepResult(const Tier1Summary& summary, const Core::Uuid& project, const std::string& pin,
                                   std::uint64_t generation) {
    if (generation < acceptedGeneration_) return;
    keptResult_ = summary;
    keptResultProject_ = project;
    keptResultPin_ = pin;
    acceptedGeneration_ = generation;
    resultStale_ = false;
}

void ValidationService::finishRun(const Tier1Summary* summary, const Core::Uuid& project, const std::string& pin,
                                  std::uint64_t generation) {
    running_ = false;
    if (summary) keepResult(*summary, project, pin, generation);
    else needFullRun_ = true;
    if (onRunFinished_) onRunFinished_(summary);
    if (rerunRequested_ && !stopping_) {
        rerunRequested_ = false;
        kickRevalidate();
    }
}

Tier1Summary::Row ValidationService::rowFromReport(const Rules::ReportRow& r) {
    Tier1Summary::Row row;
    row.nr = r.number;
    row.status = r.status;
    row.alerta = r.alertKind;
    row.regula = r.rule;
    row.mesaj = r.message;
    row.verifica = r.verify;
    row.featureUuids = r.featureUuids;
    row.tip = r.ruleTypeId;
    row.strat = r.layer;
    return row;
}

namespace {

void fillSummaryRows(Tier1Summary& s, const Rules::RulePack& pack, const Rules::ReportSink& sink) {
    s.packId = pack.packId;
    for (const auto& w : pack.warnings()) {
        Tier1Summary::PackWarning pw;
        pw.code = w.code;
        if (w.params.is_object())
            for (auto it = w.params.begin(); it != w.params.end(); ++it)
                pw.params[it.key()] = it.value().is_string() ? it.value().get<std::string>() : it.value().dump();
        s.packWarnings.push_back(std::move(pw));
    }
    s.blockerCount = sink.blockerCount();
    s.warningCount = sink.warningCount();
    s.green = s.blockerCount == 0;
    for (const auto& r : sink.model().rows()) {
        s.rows.push_back(ValidationService::rowFromReport(r));
        if (r.status == "Pass") ++s.passCount;
    }
}

}  // namespace

Tier1Summary ValidationService::buildSummary(std::uint64_t runNumber, const Rules::RulePack& pack,
                                             const Rules::ReportSink& sink, std::uint64_t cursor) {
    Tier1Summary s;
    s.runId = runNumber;
    fillSummaryRows(s, pack, sink);
    s.changeCursor = cursor;
    return s;
}

// ---- the pinned pack ----

Core::Result<Rules::RulePackPtr> ValidationService::pinnedPack(std::string_view pin) const {
    if (pin.empty()) return Core::fail(notFoundError("no rule-pack pinned for this project"));
    const auto roots = host_ ? RadaciniPacheteGazda(*host_) : Rules::PackRoots{};
    // The pin comes from the project file: it is only matched against the installed folders.
    const auto dir = Rules::PackResolver::findPackDir(roots, pin);
    if (dir.empty())
        return Core::fail(notFoundError("pinned rule-pack '" + std::string(pin) + "' not installed (stale pin)"));
    // A copy of the pack in an earlier root wins; the copies it hides are reported with the run.
    return Rules::RulePackLoader::load(dir, Rules::builtInVerifyOptions(), Rules::PackResolver::shadowWarnings(roots, pin));
}

// ---- the scope of an incremental run ----

std::shared_ptr<const ValidationService::Tier0Scope> ValidationService::decideScope(
    const ChangeSet& changes, const Core::Model::ProjectPins& pins, const ScopeInputs& state) {
    if (state.needFullRun || !state.kept) return nullptr;
    if (state.keptProject != pins.projectGuid || state.keptPin != pins.rulepackId || changes.empty())
        return nullptr;
    auto ids = std::make_shared<Rules::FeatureSet>();
    bool wide = false;
    std::uint64_t count = 0;
    for (const auto& [layer, uuids] : changes) {
        if (layer == "PlanSpatial" || layer.starts_with("Limita")) wide = true;
        count += uuids.size();
        for (const auto& u : uuids) ids->insert(u.toString());
    }
    if (wide || count > state.maxScopedChanges) return nullptr;

    auto scope = std::make_shared<Tier0Scope>();
    std::set<std::string> dropped;
    std::shared_ptr<const Rules::FeatureSet> shared = ids;
    for (const auto& row : state.kept->rows) {
        const bool pass = row.status == "Pass";
        const bool failWithFeatures = row.status == "Fail" && !row.featureUuids.empty();
        if (!pass && !failWithFeatures) continue;
        if (dropped.contains(row.nr)) continue;
        if (auto it = scope->find(row.nr); it != scope->end()) {
            scope->erase(it);
            dropped.insert(row.nr);
            continue;
        }
        if (pass) {
            (*scope)[row.nr] = shared;
        } else {
            auto own = std::make_shared<Rules::FeatureSet>(*ids);
            own->insert(row.featureUuids.begin(), row.featureUuids.end());
            (*scope)[row.nr] = std::move(own);
        }
    }
    return scope;
}

// ---- tier-1 runs ----

std::string ValidationService::localTimestamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32] = {};
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

Core::Result<ValidationService::AnchorRecord> ValidationService::readAnchorAndDate() const {
    AnchorRecord record;
    if (anchorReader_) {
        auto read = anchorReader_();
        if (!read) return Core::fail(std::move(read.error()));
        record.anchor = std::move(*read);
    }
    record.runDate = localTimestamp();
    return record;
}

}  // namespace QV::Addon::Svc
