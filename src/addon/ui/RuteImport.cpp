// The import and context-batch routes: look into a file and propose a layer mapping, run a plan
// or context import, and refresh, drop and list the context batches already brought in. The
// import service does the work; these handlers check the request, apply the rule-pack and
// georeference gates and shape the replies.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "addon/features/ValidationService.hpp"
#include "addon/import/ImportService.hpp"
#include "addon/svc/ProjectService.hpp"
#include "addon/ui/JsBridgeRouter.hpp"
#include "addon/ui/PachetFixat.hpp"
#include "addon/ui/Replies.hpp"
#include "addon/ui/Utilitare.hpp"
#include "addon/ui/detail/Parametri.hpp"
#include "import/ImportReport.hpp"
#include "site/SiteContext.hpp"

namespace QV::Addon::Ui {

using nlohmann::json;

namespace {

constexpr const char* kImportNoRulepack = "proiectul nu are un set de reguli (rule-pack): configureaza unul intai";
constexpr const char* kImportNoGeoref = "proiectul nu este georeferentiat: ancoreaza limita UAT intai";

// The error reply carrying the rule-pack identity beside "ok" and "error".
json importReplyWithIdentity(json reply, const json& identity) {
    reply["data"] = identity;
    return reply;
}

// A run that brought nothing has a code of its own, so that a caller tells it from a refused file.
json importFailure(const Core::Error& e) {
    if (Svc::ImportService::isNothingImported(e)) return errorReplyFrom("E_NOTHING_IMPORTED", e);
    return errorReplyFrom(Svc::importErrorCode(e.code), e);
}

// Only a JSON boolean counts.
std::optional<bool> importBoolParam(const json& request, const char* key) {
    const json* m = detail::member(request, key);
    if (!m || !m->is_boolean()) return std::nullopt;
    return m->get<bool>();
}

json importReportJson(const Core::Import::ImportReport& report) {
    return json::parse(Core::Import::ImportReportWriter::toJsonText(report));
}

const char* importStalenessText(std::int32_t state) {
    if (state == 1) return "fresh";
    if (state == 2) return "stale";
    return "unknown";
}

// When the request does not say: on exactly for a project pinned to a "PUZ" or "PUD" pack.
bool importLabelsDefault(const AcBridge::IAcHost& host, Svc::ProjectService& project) {
    return isPuzOrPud(pinnedPackPlanType(host, project));
}

}  // namespace

json JsBridgeRouter::handleImportInspect(const json& request) {
    Svc::ImportService* imports = in_.importService;
    if (!imports) return placeholderReply("importInspect");
    const std::string path = detail::stringParam(request, "path");
    if (path.empty()) return errorReply("E_INVALID", "path is required");
    const std::string sourceCrs = detail::stringParam(request, "sourceCrs");
    const bool context = importBoolParam(request, "context").value_or(false);
    if (!context) (void)ensureRulepackPinned(in_.host, in_.project);  // best effort: the source decides
    auto inspection = imports->openSource(path, sourceCrs, context);
    if (!inspection) {
        if (!context && inspection.error().code == Core::ErrorCode::NotFound && !hasPinnedRulepack(in_.project))
            return errorReply("E_NO_RULEPACK", kImportNoRulepack);
        return importFailure(inspection.error());
    }
    return okReply(Svc::ImportService::inventoryJson(*inspection, path));
}

json JsBridgeRouter::handleImportAutomap(const json& request) {
    Svc::ImportService* imports = in_.importService;
    if (!imports) return placeholderReply("importAutomap");
    const std::string path = detail::stringParam(request, "path");
    if (path.empty()) return errorReply("E_INVALID", "path is required");
    auto inspection = imports->openSource(path, "", false);
    if (!inspection) return importFailure(inspection.error());
    return okReply(json{{"mapping", Svc::ImportService::mappingJson(*inspection, path)}});
}

json JsBridgeRouter::handleImportRun(const json& request) {
    const json identity = rulepackIdentity();
    auto refuse = [&](json reply) { return importReplyWithIdentity(std::move(reply), identity); };
    Svc::ImportService* imports = in_.importService;
    if (!imports) return refuse(placeholderReply("importRun"));

    const Svc::ImportRequest parsed = Svc::ImportService::parseMappingSpec(request);
    if (parsed.path.empty()) return refuse(errorReply("E_INVALID", "path is required"));
    if (parsed.context && parsed.radiusInvalid) return refuse(errorReply("E_INVALID", workingRadiusMessage()));

    std::vector<Core::Import::LayerMapping> mappings;
    if (parsed.context) {
        if (!in_.project.isGeoreferenced()) return refuse(errorReply("E_NO_GEOREF", kImportNoGeoref));
    } else if (parsed.layers) {
        mappings = *parsed.layers;
    } else {
        (void)ensureRulepackPinned(in_.host, in_.project);  // best effort: the source decides
        auto inspection = imports->openSource(parsed.path, parsed.sourceCrs, false);
        if (!inspection) {
            if (inspection.error().code == Core::ErrorCode::NotFound && !hasPinnedRulepack(in_.project))
                return refuse(errorReply("E_NO_RULEPACK", kImportNoRulepack));
            return refuse(importFailure(inspection.error()));
        }
        mappings = std::move(inspection->mappings);
    }

    const bool cadastralLabels = parsed.context && parsed.cadastralLabels.value_or(importLabelsDefault(in_.host, in_.project));
    std::optional<double> radius = parsed.context ? parsed.radius : std::nullopt;

    // A file imported as context before: its batch is replaced under the same id, and only once
    // the file has been read again, so a file that moved or broke keeps the earlier batch.
    Core::Uuid earlier;
    std::optional<Svc::ReplaceBatch> replace;
    if (parsed.context) {
        auto found = imports->findContextBatch(parsed.path);
        if (!found) return refuse(errorReplyFrom("E_INTERNAL", found.error()));
        if (*found) {
            if (!radius) {
                auto last = imports->lastWorkingRadius();
                if (!last) return refuse(errorReplyFrom("E_INTERNAL", last.error()));
                radius = *last;
            }
            earlier = **found;
            replace = Svc::ReplaceBatch{Svc::undoNameContextImport(), nullptr};
        }
    }

    auto outcome = imports->runImport(parsed.path, mappings, {}, {}, parsed.sourceCrs, parsed.context, earlier,
                                      cadastralLabels, radius, replace);
    if (!outcome) return refuse(importFailure(outcome.error()));
    in_.validation.setNeedFullRun(true);

    json data = rulepackIdentity();  // a first import may have given the project its id
    data["report"] = importReportJson(outcome->report);
    if (!outcome->sourceId.empty()) data["sourceId"] = outcome->sourceId;
    if (replace) data["reimprospatat"] = true;
    if (outcome->workingRadius) data["razaDeLucruM"] = *outcome->workingRadius;
    return okReply(std::move(data));
}

json JsBridgeRouter::handleContextRefresh(const json& request) {
    const json identity = rulepackIdentity();
    auto refuse = [&](json reply) { return importReplyWithIdentity(std::move(reply), identity); };
    Svc::ImportService* imports = in_.importService;
    if (!imports) return refuse(placeholderReply("contextRefresh"));

    const auto batch = detail::parseUuid(detail::stringParam(request, "sourceId"));
    if (!batch) return refuse(errorReply("E_INVALID", "sourceId is required"));
    const auto [radius, radiusInvalid] = Svc::ImportService::parseRadius(request);
    if (radiusInvalid) return refuse(errorReply("E_INVALID", workingRadiusMessage()));
    if (!in_.project.isGeoreferenced()) return refuse(errorReply("E_NO_GEOREF", kImportNoGeoref));
    const bool cadastralLabels = importBoolParam(request, "cadastralLabels").value_or(importLabelsDefault(in_.host, in_.project));

    auto outcome = imports->refreshContextBatch(*batch, {}, cadastralLabels, radius);
    if (!outcome) return refuse(importFailure(outcome.error()));

    json data = rulepackIdentity();  // a first import may have given the project its id
    data["report"] = importReportJson(outcome->report);
    if (!outcome->sourceId.empty()) data["sourceId"] = outcome->sourceId;
    data["adoptedKept"] = outcome->adoptedKept;
    if (outcome->workingRadius) data["razaDeLucruM"] = *outcome->workingRadius;
    return okReply(std::move(data));
}

json JsBridgeRouter::handleContextDrop(const json& request) {
    const json identity = rulepackIdentity();
    auto refuse = [&](json reply) { return importReplyWithIdentity(std::move(reply), identity); };
    Svc::ImportService* imports = in_.importService;
    if (!imports) return refuse(placeholderReply("contextDrop"));

    const auto batch = detail::parseUuid(detail::stringParam(request, "sourceId"));
    if (!batch) return refuse(errorReply("E_INVALID", "sourceId is required"));
    if (auto removed = imports->removeContextBatch(*batch, Svc::undoNameBatchRemoval()); !removed)
        return refuse(importFailure(removed.error()));
    return okReply(identity);
}

json JsBridgeRouter::handleContextLabelsDefault(const json&) {
    const std::string planType = pinnedPackPlanType(in_.host, in_.project);
    return okReply(json{{"enabled", isPuzOrPud(planType)}, {"planType", planType}});
}

json JsBridgeRouter::handleContextFeatureIds(const json&) {
    Svc::ImportService* imports = in_.importService;
    if (!imports) return placeholderReply("contextFeatureIds");
    auto brought = imports->listBroughtFeatureIds(1);
    if (!brought) return importFailure(brought.error());
    json shapes = json::parse(brought->shapes, nullptr, false);
    if (shapes.is_discarded()) shapes = nullptr;
    return okReply(json{{"ids", brought->ids},
                        {"stiut", brought->complete},
                        {"forme", std::move(shapes)},
                        {"formeStiute", brought->shapesComplete}});
}

json JsBridgeRouter::handleContextList(const json&) {
    Svc::ImportService* imports = in_.importService;
    if (!imports) return placeholderReply("contextList");
    auto listed = imports->listContextBatches();
    if (!listed) return importFailure(listed.error());
    json batches = json::array();
    for (const Svc::ContextBatchInfo& b : *listed) {
        json entry = json::object();
        entry["sourceId"] = b.id;
        entry["sourcePath"] = b.path;
        entry["sourceLayer"] = b.layer;
        entry["importedTs"] = b.importedTs;
        entry["featureCount"] = b.featureCount;
        entry["sourceCrs"] = b.crs;
        entry["staleness"] = importStalenessText(b.fileState);
        entry["inPlan"] = b.inPlan ? json(*b.inPlan) : json(nullptr);
        entry["razaM"] = b.radius ? json(*b.radius) : json(nullptr);
        batches.push_back(std::move(entry));
    }
    const double planRadius =
        (!listed->empty() && listed->back().radius) ? *listed->back().radius : Site::kRazaImplicita;
    return okReply(json{{"batches", std::move(batches)}, {"razaPlanului", planRadius}});
}

}  // namespace QV::Addon::Ui
