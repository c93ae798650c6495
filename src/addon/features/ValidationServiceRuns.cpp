// The validation service's runs on request (tier-1, the export gate, pack reload), its answers
// and its look-ups in the pinned pack.
#include <chrono>
#include <ctime>
#include <exception>

#include <nlohmann/json.hpp>

#include "addon/features/ValidationService.hpp"
#include "addon/svc/ProjectService.hpp"
#include "addon/validation/TextVerificare.hpp"
#include "core/Dosare.hpp"
#include "rules/ReportModel.hpp"
#include "rules/ReportSink.hpp"
#include "rules/RuleRunner.hpp"
#include "rules/SnapshotArchiver.hpp"
#include "rules/exec/ColumnChecks.hpp"
#include "store/ReadSnapshot.hpp"
#include "store/ValidationRepo.hpp"
#include "store/WorkingStore.hpp"
#include "zoning/AtributeZonare.hpp"

namespace QV::Addon::Svc {

namespace {

using nlohmann::json;

constexpr Rules::SnapshotArchiver::Kind kArchiveTier1 = 0;

std::string utcNowIso() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32] = {};
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

// The change cursor of a fresh snapshot; 0 when it cannot be read.
std::uint64_t cursorOfStore(Store::WorkingStore& store) {
    Store::ReadSnapshot snapshot = Store::ReadSnapshot::open(store.databasePath());
    if (!snapshot.isOpen()) return 0;
    auto sum = snapshot.generationSum();
    return sum ? static_cast<std::uint64_t>(*sum) : 0;
}

}  // namespace

Core::Result<Tier1Summary> ValidationService::runTier1(std::vector<Rules::ReportRow>* rowsOut,
                                                       AnchorRecord* anchorOut) {
    if (beforeTier1) beforeTier1();
    if (!store_ || !store_->isOpen())
        return Core::fail(notFoundError("no working store open — open and sync a project before validating"));
    auto pins = projectService_->loadPins();
    if (!pins) return Core::fail(std::move(pins.error()));
    if (pins->projectGuid == Core::Uuid()) return Core::fail(notFoundError("project guid not minted — sync the project first"));
    auto pack = pinnedPack(pins->rulepackId);
    if (!pack) return Core::fail(std::move(pack.error()));
    auto anchorAndDate = readAnchorAndDate();
    if (!anchorAndDate) return Core::fail(std::move(anchorAndDate.error()));
    const Core::Geom::Geometry* boundary = nullptr;
    const std::string* siruta = nullptr;
    if (anchorAndDate->anchor) {
        if (!anchorAndDate->anchor->geometry.isEmpty()) boundary = &anchorAndDate->anchor->geometry;
        if (!anchorAndDate->anchor->siruta.empty()) siruta = &anchorAndDate->anchor->siruta;
    }
    const std::uint64_t runGeneration = ++generation_;

    // The run row records when the run began, not when its report was written.
    const std::string startedTs = utcNowIso();
    Rules::ReportSink sink;
    runner_->setSink(&sink);
    std::uint64_t runNumber = 0;
    try {
        runNumber = runner_->run(*pack, nullptr, {}, boundary, siruta, &anchorAndDate->runDate);
    } catch (...) {
        runner_->setSink(nullptr);
        throw;
    }
    runner_->setSink(nullptr);
    const std::string finishedTs = utcNowIso();

    Tier1Summary summary;
    summary.runId = runNumber;
    const Rules::RulePack& p = **pack;
    // Rows, counts and warnings exactly as a background run builds them.
    {
        Tier1Summary built = buildSummary(runNumber, p, sink, 0);
        summary = std::move(built);
    }
    summary.changeCursor = cursorOfStore(*store_);

    sink.model().appendVersionRow(p.packId, p.templateVersion, static_cast<std::int32_t>(p.planType));
    const std::filesystem::path projectFolder = Dosare::Proiect(pins->projectGuid);
    const std::filesystem::path reportFile = projectFolder / "raport.csv";
    if (auto written = sink.model().writeCsv(reportFile); !written) return Core::fail(std::move(written.error()));

    json manifest = json::object();
    manifest["runId"] = runNumber;
    manifest["tier"] = 1;
    manifest["packId"] = p.packId;
    manifest["templateVersion"] = p.templateVersion;
    manifest["blockerCount"] = summary.blockerCount;
    manifest["warningCount"] = summary.warningCount;
    Rules::SnapshotArchiver::Input input;
    input.reportPath = reportFile;
    input.manifestText = manifest.dump(2);
    auto archived = Rules::SnapshotArchiver::archive(kArchiveTier1, input, projectFolder);
    if (!archived) return Core::fail(std::move(archived.error()));
    summary.archivePath = archived->string();
    summary.reportPath = (*archived / "raport.csv").string();

    // The repository works on the store's connection, made anew for each run.
    Store::ValidationRepo repo(store_->connection());
    Store::ValidationRunRecord run;
    run.runId = Core::Uuid::random();
    run.tier = 1;
    run.scope = "full";
    run.rulepackId = p.packId;
    run.templateVersion = p.templateVersion;
    run.genWatermark = static_cast<std::int64_t>(summary.changeCursor);
    run.startedTs = startedTs;
    run.finishedTs = finishedTs;
    run.status = summary.green ? "green" : "blockers";
    run.blockerCount = static_cast<std::int64_t>(summary.blockerCount);
    run.warningCount = static_cast<std::int64_t>(summary.warningCount);
    run.archivePath = summary.archivePath;
    if (repo.insertRun(run)) {
        for (const auto& r : sink.model().rows()) {
            if (r.status != "Pass" && r.status != "Fail" && r.status != "Error") continue;
            Store::ValidationResultRecord result;
            result.runId = run.runId;
            result.numarRegula = r.number;
            result.tipRegulaId = 0;
            result.status = r.status;
            result.alert = r.alertKind;
            result.detail = json{{"verify", r.verify}}.dump();
            result.message = r.message;
            result.modificare = r.change;
            result.genAtEval = run.genWatermark;
            (void)repo.insertResult(result);
        }
        if (auto stored = repo.resultsOfRun(run.runId))
            for (std::size_t i = 0; i < stored->size() && i < summary.rows.size(); ++i)
                summary.rows[i].stale = (*stored)[i].stale;
        if (auto stale = repo.staleCount(run.runId)) summary.staleResultCount = static_cast<std::uint64_t>(*stale);
    }

    if (rowsOut) rowsOut->assign(sink.model().rows().begin(), sink.model().rows().end());
    if (anchorOut) *anchorOut = *anchorAndDate;
    keepResult(summary, pins->projectGuid, pins->rulepackId, runGeneration);
    changes_.clear();
    needFullRun_ = false;
    return summary;
}

Core::Status ValidationService::tier1ForExport(const Core::Export::ExportStage* deliverable,
                                               std::vector<Rules::ReportRow>* rowsOut) {
    if (!store_ || !store_->isOpen())
        return Core::fail(notFoundError("no working store open — open and sync a project first"));
    auto pins = projectService_->loadPins();
    if (!pins) return Core::fail(std::move(pins.error()));
    auto pack = pinnedPack(pins->rulepackId);
    if (!pack) return Core::fail(std::move(pack.error()));
    Rules::ReportSink sink;
    runner_->setSink(&sink);
    try {
        (void)runner_->runForExport(*pack, deliverable, {});
    } catch (...) {
        runner_->setSink(nullptr);
        throw;
    }
    runner_->setSink(nullptr);
    if (rowsOut) rowsOut->assign(sink.model().rows().begin(), sink.model().rows().end());
    return {};
}

Core::Status ValidationService::reloadPinnedPack() {
    if (!projectService_) return Core::fail(notFoundError("no rule-pack pinned for this project"));
    auto pins = projectService_->loadPins();
    if (!pins) return Core::fail(std::move(pins.error()));
    if (auto pack = pinnedPack(pins->rulepackId); !pack) return Core::fail(std::move(pack.error()));
    keptResult_.reset();
    keptResultProject_ = Core::Uuid();
    keptResultPin_.clear();
    acceptedGeneration_ = ++generation_;
    needFullRun_ = true;
    try {
        changes_.clear();
    } catch (...) {
    }
    return {};
}

// ---- answers ----

std::string ValidationService::unevaluatedKind(const Tier1Summary::Row& row) {
    if (row.status != "Error") return {};
    const std::string_view v = row.verifica;
    if (v.starts_with("rule type ") && v.find("not implemented locally") != std::string_view::npos) return "oracle";
    if (v.starts_with("UAT ") && v.find("not pinned") != std::string_view::npos) return "uat";
    return {};
}

json ValidationService::runResultJson(const Tier1Summary& s) {
    json rows = json::array();
    for (const auto& r : s.rows) {
        json o = {{"nr", r.nr},           {"status", r.status}, {"alerta", r.alerta},
                  {"regula", r.regula},   {"mesaj", r.mesaj},   {"verifica", Validare::VerificareInLimba(r.verifica)},
                  {"stale", r.stale},     {"neevaluat", unevaluatedKind(r)}};
        if (!r.featureUuids.empty()) o["featureUuids"] = r.featureUuids;
        if (r.tip != 0) {
            o["tip"] = r.tip;
            o["strat"] = r.strat;
        }
        rows.push_back(std::move(o));
    }
    json warnings = json::array();
    for (const auto& w : s.packWarnings) {
        json params = json::object();
        for (const auto& [k, v] : w.params) params[k] = v;
        warnings.push_back({{"code", w.code}, {"params", std::move(params)}});
    }
    return json{{"runId", s.runId},
                {"packId", s.packId},
                {"blockerCount", s.blockerCount},
                {"warningCount", s.warningCount},
                {"passCount", s.passCount},
                {"green", s.green},
                {"changeCursor", s.changeCursor},
                {"staleResultCount", s.staleResultCount},
                {"reportPath", s.reportPath},
                {"archivePath", s.archivePath},
                {"rows", std::move(rows)},
                {"packWarnings", std::move(warnings)}};
}

const Tier1Summary* ValidationService::currentResult() {
    if (!keptResult_ || !projectService_) return nullptr;
    auto pins = projectService_->loadPins();
    if (!pins || pins->projectGuid == Core::Uuid() || pins->projectGuid != keptResultProject_) return nullptr;
    return &*keptResult_;
}

const Tier1Summary* ValidationService::lastResult() { return currentResult(); }

json ValidationService::statusJson() {
    const Tier1Summary* result = currentResult();
    bool valid = false;
    if (result)
        if (auto cursor = currentCursor(); cursor && *cursor == result->changeCursor) valid = true;
    return statusRowsJson(result, valid);
}

json ValidationService::statusRowsJson(const Tier1Summary* result, bool valid) {
    if (!result) return json{{"areVerificare", false}};
    json randuri = json::array();
    json trec = json::array();
    for (const auto& r : result->rows) {
        if (r.status == "Pass") {
            trec.push_back({{"nr", r.nr}, {"tip", r.tip}, {"strat", r.strat}, {"mesaj", r.mesaj}});
        } else {
            randuri.push_back({{"nr", r.nr},
                               {"status", r.status},
                               {"alerta", r.alerta},
                               {"tip", r.tip},
                               {"strat", r.strat},
                               {"mesaj", r.mesaj},
                               {"verifica", Validare::VerificareInLimba(r.verifica)},
                               {"featureUuids", r.featureUuids}});
        }
    }
    return json{{"areVerificare", true}, {"valabila", valid},          {"runId", result->runId},
                {"cursor", result->changeCursor}, {"randuri", std::move(randuri)}, {"trec", std::move(trec)}};
}

Core::Result<std::uint64_t> ValidationService::currentCursor() {
    if (!store_ || !store_->isOpen()) return Core::fail(notFoundError("no project store open for a staleness probe"));
    Store::ReadSnapshot snapshot = Store::ReadSnapshot::open(store_->databasePath());
    if (!snapshot.isOpen()) return Core::fail(notFoundError("could not open a read snapshot for a staleness probe"));
    auto sum = snapshot.generationSum();
    if (!sum) return Core::fail(std::move(sum.error()));
    return static_cast<std::uint64_t>(*sum);
}

json ValidationService::cursorJson(std::uint64_t cursor) { return json{{"currentCursor", cursor}}; }

// ---- look-ups ----

std::string ValidationService::trimBlanks(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return std::string(text.substr(first, last - first + 1));
}

std::string ValidationService::stringMember(const json& value, std::string_view name) {
    if (!value.is_object()) return {};
    const auto it = value.find(name);
    if (it == value.end() || !it->is_string()) return {};
    return it->get<std::string>();
}

Core::Result<std::vector<ValidationService::VocabularyEntry>> ValidationService::vocabularyFor(std::string_view layer,
                                                                                             std::string_view column) {
    if (!projectService_) return Core::fail(notFoundError("no rule-pack pinned for this project"));
    auto pins = projectService_->loadPins();
    if (!pins) return Core::fail(std::move(pins.error()));
    auto pack = pinnedPack(pins->rulepackId);
    if (!pack) return Core::fail(std::move(pack.error()));
    const Rules::RulePack& p = **pack;
    auto binding = Rules::vocabularyForColumn(p.dataRules(), layer, column);
    if (binding.name.empty()) {
        binding.name = std::string(Zonare::VocabularColoana(layer, column));
        binding.byLongDefinition = false;
    }
    std::vector<VocabularyEntry> out;
    if (binding.name.empty()) return out;
    const auto it = p.vocabularies().find(binding.name);
    if (it == p.vocabularies().end()) return out;
    for (const auto& e : it->second) {
        if (binding.byLongDefinition) {
            if (e.definite_lung.empty()) continue;
            out.push_back({e.definite_lung, e.definite_lung, e.definitie_alternativa});
        } else {
            out.push_back({e.definitie, e.definite_lung, e.definitie_alternativa});
        }
    }
    return out;
}

ValidationService::ZoneTypeResolver ValidationService::zoneTypeResolver() const {
    if (!projectService_) return {};
    auto pins = projectService_->loadPins();
    if (!pins || pins->rulepackId.empty()) return {};
    auto pack = pinnedPack(pins->rulepackId);
    if (!pack) return {};
    const Rules::RulePack& p = **pack;
    const auto vocab = p.vocabularies().find("zfzrsvalidare");
    if (vocab == p.vocabularies().end()) return {};
    auto types = std::make_shared<std::map<std::string, std::string, std::less<>>>();
    for (const auto& e : vocab->second) (*types)[e.definitie] = e.definite_lung;

    if (p.validatorLine == "kit" && store_ && store_->isOpen()) {
        Store::ReadSnapshot snapshot = Store::ReadSnapshot::open(store_->databasePath());
        if (snapshot.isOpen()) {
            if (auto rows = snapshot.attributesOfLayer("RegulamentLocalUrbanism")) {
                std::map<std::string, std::string> local;
                for (const auto& row : *rows) {
                    if (!row.attributes) continue;
                    std::string cod = stringMember(*row.attributes, "Cod_ZF_ZRS");
                    std::string tip = stringMember(*row.attributes, "Tip_ZF_ZRS");
                    if (!cod.empty() && !tip.empty()) local.emplace(std::move(cod), std::move(tip));
                }
                // The plan's own wording wins only where it differs by surrounding blanks alone.
                for (auto& [code, label] : *types) {
                    const auto l = local.find(code);
                    if (l != local.end() && l->second != label && trimBlanks(l->second) == trimBlanks(label))
                        label = l->second;
                }
            }
        }
    }
    return [types](std::string_view code) -> std::optional<std::string> {
        const auto it = types->find(code);
        if (it == types->end()) return std::nullopt;
        return it->second;
    };
}

}  // namespace QV::Addon::Svc
