#pragma once
// The validation service: keeps the plan's validation result current while the planner works.
// Changes noted by the store flushes start, once the model has been quiet for a while, a
// background run of the pinned rule pack over a read snapshot on a worker of the core pool,
// limited to the changed features when that is safe; its summary comes back to the main thread
// where it is kept and announced. It also runs the tier-1 validation and the export gate, answers
// status and result queries and serves the pack's vocabularies and the zone-type resolver.
//
// Every public operation runs on the main thread; only the body of a background job runs on a
// worker. Made without dependencies (the sync coordinator's tests do that), it only records
// changes and never runs anything.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "addon/features/Tier1Summary.hpp"
#include "core/Error.hpp"
#include "core/Uuid.hpp"
#include "rules/RuleExecutor.hpp"
#include "rules/RulePack.hpp"
#include "store/ProjectRecords.hpp"

namespace QV::AcBridge {
class IAcHost;
class IAddOnObjectStore;
}  // namespace QV::AcBridge
namespace QV::Core {
class IProcessRunner;
class WorkerPool;
}  // namespace QV::Core
namespace QV::Core::Threads {
class IMainThreadExecutor;
}
namespace QV::Core::Export {
struct ExportStage;
}
namespace QV::Rules {
class ExecutorRegistry;
class ReportSink;
class RuleRunner;
struct ReportRow;
}  // namespace QV::Rules
namespace QV::Store {
class ReadSnapshot;
class WorkingStore;
}  // namespace QV::Store

namespace QV::Addon::Svc {

class ProjectService;

class ValidationService {
public:
    // A zone code to its zone type, or nothing. May be empty (no callable).
    using ZoneTypeResolver = std::function<std::optional<std::string>(std::string_view code)>;

    // What a store flush changed about one feature; only the identity and layer are used here.
    enum class ChangeKind : std::uint8_t { Geometry = 0, Attributes = 1, Classification = 2, Removed = 3, Created = 4 };
    struct FeatureChange {
        Core::Uuid featureUuid;
        std::string layer;
        ChangeKind kind = ChangeKind::Geometry;
        std::uint64_t generation = 0;
        friend bool operator==(const FeatureChange&, const FeatureChange&) = default;
    };

    // Layer name to the features of it that changed, both in byte order.
    using ChangeSet = std::map<std::string, std::set<Core::Uuid>>;
    // For each rule number, the feature UUID texts a scoped run re-checks.
    using Tier0Scope = Rules::ScopeTable;

    using AnchorReader = std::function<Core::Result<std::optional<Core::Model::UatAnchor>>()>;
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    // (name, milliseconds) of the extra work done on the worker after a background run.
    using AfterRunHook = std::function<std::vector<std::pair<std::string, std::int64_t>>(
        const Store::ReadSnapshot&, const Rules::RulePackPtr&, const Core::Uuid&, std::uint64_t)>;

    // Records changes only; runs nothing.
    ValidationService();
    // All references outlive the service. `processRunner` and `objects` are held, not used.
    ValidationService(AcBridge::IAcHost& host, Rules::RuleRunner& runner, const Rules::ExecutorRegistry& registry,
                      Store::WorkingStore& store, Core::IProcessRunner* processRunner, ProjectService& projectService,
                      AcBridge::IAddOnObjectStore* objects, Core::Threads::IMainThreadExecutor& mainExecutor,
                      AnchorReader anchorReader, Core::WorkerPool& workerPool);
    // Stops: later notes do nothing, queued tasks find the service gone, and a running job is
    // waited for.
    ~ValidationService();
    ValidationService(const ValidationService&) = delete;
    ValidationService& operator=(const ValidationService&) = delete;

    // ---- background revalidation ----
    void setRunCallbacks(std::function<void()> onRunStarted, std::function<void(const Tier1Summary*)> onRunFinished);
    AfterRunHook afterRunHook;
    std::function<void()> onResultKept;
    std::function<void()> beforeTier1;

    // Quiet time before a background run; the clock and the delay are for tests.
    std::int64_t quietPeriodMs = 2000;
    std::uint64_t maxScopedChanges = 2000;
    void setClock(Clock clock) { clock_ = std::move(clock); }

    // After every store flush, sync-state change and coverage query.
    void noteChange();
    // Merges the flush's changes into the scope of the next revalidation.
    void noteChangedFeatures(std::span<const FeatureChange> changes);
    const ChangeSet& changeSet() const { return changes_; }
    ChangeSet drainChanges();
    void clearChanges() { changes_.clear(); }

    // While set, the next background run checks every feature.
    void setNeedFullRun(bool on) { needFullRun_ = on; }
    bool needFullRun() const { return needFullRun_; }
    // Set when the model changed after the last result was kept.
    void setResultStale(bool on) { resultStale_ = on; }
    bool resultStale() const { return resultStale_; }
    // Clock milliseconds of the last noted change.
    std::optional<std::int64_t> lastChange() const {
        return lastChangeMs_ == 0 ? std::nullopt : std::optional<std::int64_t>(lastChangeMs_);
    }
    bool running() const { return running_; }
    bool checkPending() const { return checkPending_.load(); }

    // The pinned pack, loaded from the installed packs (the pin is only compared with their names).
    Core::Result<Rules::RulePackPtr> pinnedPack(std::string_view pin) const;

    // The decision of the next background job from the changes since the last one and the kept
    // result: null for a full run, else the features each rule re-checks.
    struct ScopeInputs {
        bool needFullRun = true;
        const Tier1Summary* kept = nullptr;
        Core::Uuid keptProject{};
        // The pin the kept result was made under: a pack's folder name may differ from the id
        // its manifest gives the summary.
        std::string keptPin;
        std::uint64_t maxScopedChanges = 2000;
    };
    static std::shared_ptr<const Tier0Scope> decideScope(const ChangeSet& changes, const Core::Model::ProjectPins& pins,
                                                         const ScopeInputs& state);

    // ---- tier-1 runs and the export gate ----
    struct AnchorRecord {
        std::optional<Core::Model::UatAnchor> anchor;
        std::string runDate;
    };
    Core::Result<Tier1Summary> runTier1(std::vector<Rules::ReportRow>* rowsOut = nullptr,
                                        AnchorRecord* anchorOut = nullptr);
    Core::Status tier1ForExport(const Core::Export::ExportStage* deliverable,
                                std::vector<Rules::ReportRow>* rowsOut = nullptr);
    Core::Status reloadPinnedPack();
    Core::Result<AnchorRecord> readAnchorAndDate() const;
    static std::string localTimestamp();
    // Runs the hook before full runs (the application flushes own changes there).
    void runBeforeFullRun() const {
        if (beforeTier1) beforeTier1();
    }

    // ---- answers ----
    static nlohmann::json runResultJson(const Tier1Summary& summary);
    nlohmann::json statusJson();
    static nlohmann::json statusRowsJson(const Tier1Summary* result, bool valid);
    Core::Result<std::uint64_t> currentCursor();
    static nlohmann::json cursorJson(std::uint64_t cursor);
    const Tier1Summary* lastResult();
    static std::string unevaluatedKind(const Tier1Summary::Row& row);

    // ---- look-ups ----
    struct VocabularyEntry {
        std::string code;
        std::string label;
        std::string shortLabel;
        friend bool operator==(const VocabularyEntry&, const VocabularyEntry&) = default;
    };
    Core::Result<std::vector<VocabularyEntry>> vocabularyFor(std::string_view layer, std::string_view column);
    ZoneTypeResolver zoneTypeResolver() const;
    static std::string trimBlanks(std::string_view text);
    static std::string stringMember(const nlohmann::json& value, std::string_view name);

    // Code 9 under the operation name every error of this service carries.
    static Core::Error notFoundError(std::string message);
    static Tier1Summary::Row rowFromReport(const Rules::ReportRow& row);

private:
    struct RevalJob;
    struct JobTicket;

    std::int64_t nowMs() const;
    void postDebounceCheck(std::int64_t delayMs);
    void debounceCheck();
    void kickRevalidate();
    std::shared_ptr<const RevalJob> prepareRevalJob();
    void revalidateOnWorker(const std::shared_ptr<const RevalJob>& job, const std::weak_ptr<int>& alive,
                            Core::Threads::CancelToken cancel);
    void keepResult(const Tier1Summary& summary, const Core::Uuid& project, const std::string& pin,
                    std::uint64_t generation);
    void finishRun(const Tier1Summary* summary, const Core::Uuid& project, const std::string& pin,
                   std::uint64_t generation);
    static Tier1Summary buildSummary(std::uint64_t runNumber, const Rules::RulePack& pack,
                                     const Rules::ReportSink& sink, std::uint64_t cursor);
    void jobEnded();
    bool attached() const { return store_ != nullptr; }
    const Tier1Summary* currentResult();

    AcBridge::IAcHost* host_ = nullptr;
    Rules::RuleRunner* runner_ = nullptr;
    const Rules::ExecutorRegistry* registry_ = nullptr;
    Store::WorkingStore* store_ = nullptr;
    Core::IProcessRunner* processRunner_ = nullptr;
    ProjectService* projectService_ = nullptr;
    AcBridge::IAddOnObjectStore* objects_ = nullptr;
    Core::Threads::IMainThreadExecutor* mainExecutor_ = nullptr;
    AnchorReader anchorReader_;
    Core::WorkerPool* workerPool_ = nullptr;

    std::function<void()> onRunStarted_;
    std::function<void(const Tier1Summary*)> onRunFinished_;
    Clock clock_;
    std::int64_t lastChangeMs_ = 0;
    std::atomic<bool> checkPending_{false};
    std::shared_ptr<int> aliveToken_;
    bool running_ = false;
    bool rerunRequested_ = false;
    bool stopping_ = false;
    std::int32_t activeJobs_ = 0;
    std::mutex mutex_;
    std::condition_variable jobsDone_;
    std::atomic<std::uint64_t> runSequence_{0};
    ChangeSet changes_;
    bool needFullRun_ = true;
    bool resultStale_ = false;
    std::optional<Tier1Summary> keptResult_;
    Core::Uuid keptResultProject_{};
    std::string keptResultPin_;
    std::uint64_t generation_ = 0;
    std::uint64_t acceptedGeneration_ = 0;
};

}  // namespace QV::Addon::Svc
