#pragma once
// The contract between the rule runner and the local rule executors: the executor interface, the
// context of one run, the outcome of one rule, the sink that receives outcomes and run states,
// and the attribute tests every data executor shares.
//
// Executors keep no state: one object serves every run, on any thread, each run with its own
// context, read snapshot and GEOS context. They report every foreseen problem as an outcome;
// the runner still turns an exception that escapes `execute` into that rule's Error outcome.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/Error.hpp"
#include "rules/RuleRecord.hpp"
#include "store/Threads.hpp"

namespace QV::Core {
class GeosContext;
namespace Geom {
class Geometry;
}
namespace Model {
class SchemaModel;
}
namespace Export {
struct ExportStage;  // export/ExportStage.hpp: the staged deliverable the ZIP rules check
}
}  // namespace QV::Core

namespace QV::Store {
class ReadSnapshot;
struct LayerFeatureRow;   // store/ReadSnapshot.hpp
struct ShrunkCacheRow;    // store/ReadSnapshot.hpp
struct ShrunkCacheWrite;  // store/WorkingStore.hpp
}  // namespace QV::Store

namespace QV::Rules {

enum class OutcomeStatus : std::int32_t { Pass = 0, Fail = 1, Error = 2 };

struct RuleOutcome {
    OutcomeStatus status = OutcomeStatus::Pass;
    std::string message;                    // empty for a pass
    std::vector<std::string> featureUuids;  // canonical UUID texts, each once, in the order met
};

using ExecResult = Core::Result<RuleOutcome>;

// Outcome builders.
RuleOutcome passOutcome();
RuleOutcome failOutcome(std::string message);
RuleOutcome failWithFeatures(std::string message, std::vector<std::string> featureUuids);
RuleOutcome errorOutcome(std::string message);
// A check that may or may not settle the rule answers an optional outcome.
using MaybeOutcome = std::optional<RuleOutcome>;

// The feature UUIDs a scope-limited rule re-checks.
using FeatureSet = std::unordered_set<std::string>;
// Per rule number (numar_regula, exact text), the features that rule is limited to; a null set
// means no limit.
using ScopeTable = std::unordered_map<std::string, std::shared_ptr<const FeatureSet>>;

// Everything one run's executions read. Built by the runner once per run; owns nothing but its
// copy of the cancel token: the runner keeps the rest alive for the whole run.
class RunContext {
public:
    RunContext(const Store::ReadSnapshot& snapshot, Core::GeosContext& geos, const Vocabularies& vocabularies,
               const nlohmann::json& pins, const Core::Export::ExportStage* zipTree,
               const Core::Geom::Geometry* uatAnchor, const std::string* uatSiruta, const std::string* today,
               const Core::Model::SchemaModel* templateSchema, Core::Threads::CancelToken cancelToken)
        : snapshot_(snapshot), geos_(geos), vocabularies_(vocabularies), pins_(pins), zipTree_(zipTree),
          uatAnchor_(uatAnchor), uatSiruta_(uatSiruta), today_(today), templateSchema_(templateSchema),
          cancelToken_(std::move(cancelToken)) {}
    ~RunContext();

    RunContext(const RunContext&) = delete;
    RunContext& operator=(const RunContext&) = delete;

    // The run's read transaction: every rule of one run sees the same state of the store.
    const Store::ReadSnapshot& snapshot() const { return snapshot_; }
    // The snapshot's featuresOfLayer, read once per layer and run: every rule of the run that reads
    // a layer shares that read, its error included. attributesOfLayer answers the same rows (with
    // their geometry). The answer stays valid as long as the context.
    using LayerRows = Core::Result<std::vector<Store::LayerFeatureRow>>;
    const LayerRows& featuresOfLayer(std::string_view layer) const;
    const LayerRows& attributesOfLayer(std::string_view layer) const;
    // The snapshot's shrunkRows (the features with a geometry and their shrunk-geometry cache
    // entries, without attributes), read once per layer and run.
    using GeometryRows = Core::Result<std::vector<Store::ShrunkCacheRow>>;
    const GeometryRows& geometriesOfLayer(std::string_view layer) const;
    // The run's GEOS context; every geometry an execution makes belongs to it.
    Core::GeosContext& geos() const { return geos_; }
    const Vocabularies& vocabularies() const { return vocabularies_; }
    // {"kitVersion", "planType", "validatorLine"}, all texts.
    const nlohmann::json& pins() const { return pins_; }
    // The staged deliverable of the export check; null in every other run.
    const Core::Export::ExportStage* zipTree() const { return zipTree_; }
    // The boundary of the plan's administrative unit in EPSG:3844; null when none is pinned.
    const Core::Geom::Geometry* uatAnchor() const { return uatAnchor_; }
    const std::string* uatSiruta() const { return uatSiruta_; }
    // The validation clock, "%Y-%m-%d %H:%M:%S" local time; null when the caller gives none.
    const std::string* today() const { return today_; }
    const Core::Model::SchemaModel* templateSchema() const { return templateSchema_; }
    const Core::Threads::CancelToken& cancelToken() const { return cancelToken_; }

    // True when the pins' "validatorLine" is exactly "kit".
    bool isKitLine() const;
    // The pins' "kitVersion" text; empty when absent or not a text.
    std::string kitVersion() const;

    // Set by the runner only while a scope-accepting executor runs; null: every feature.
    const FeatureSet* scope = nullptr;
    // Where executions append shrunk-geometry cache entries; null: nothing is recorded.
    std::vector<Store::ShrunkCacheWrite>* shrunkWrites = nullptr;

private:
    const Store::ReadSnapshot& snapshot_;
    Core::GeosContext& geos_;
    const Vocabularies& vocabularies_;
    const nlohmann::json& pins_;
    const Core::Export::ExportStage* zipTree_;
    const Core::Geom::Geometry* uatAnchor_;
    const std::string* uatSiruta_;
    const std::string* today_;
    const Core::Model::SchemaModel* templateSchema_;
    Core::Threads::CancelToken cancelToken_;
    struct LayerReads;
    // Made at the first layer read.
    mutable std::shared_ptr<LayerReads> layerReads_;
};

// One local executor per rule type id.
class IRuleExecutor {
public:
    virtual ~IRuleExecutor() = default;
    // The tip_regula_id this executor serves; constant for the object.
    virtual std::int32_t ruleTypeId() const = 0;
    virtual ExecResult execute(const RuleRecord& rule, RunContext& context) const = 0;
    // True only for the executors that can limit their check to a set of features.
    virtual bool acceptsScope() const { return false; }
};

enum class RunState : std::int32_t { Started = 1, Finished = 2, Cancelled = 4 };

// Receives a run's outcomes, one per rule reached in execution order, between Started and
// Finished (or Cancelled).
class IResultSink {
public:
    virtual ~IResultSink() = default;
    virtual void onRuleOutcome(std::uint64_t runId, const RuleRecord& rule, const RuleOutcome& outcome) = 0;
    virtual void onRunState(std::uint64_t runId, std::int32_t state) = 0;
};

// Attribute tests on a feature's attributes (a JSON object by template column). Anything other
// than an object holds no columns.
// False for an absent column, null, "" and exactly "None"; true for every non-text value.
bool hasValue(const nlohmann::json& attributes, std::string_view column);
// True for an absent column, null, and a text of blanks, tabs, LF, CR, FF and VT only ("" too).
bool isBlankAttribute(const nlohmann::json& attributes, std::string_view column);

// The outcome of a failed store read: Error, "store read failed: " + the error's message.
RuleOutcome storeReadFailed(const Core::Error& error);
// The outcome of a presence check that found nothing: Fail, "0 features in layer " + layer.
RuleOutcome noFeaturesInLayer(std::string_view layer);

}  // namespace QV::Rules
