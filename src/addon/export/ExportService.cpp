#include "addon/export/ExportService.hpp"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <fstream>
#include <set>
#include <system_error>
#include <utility>

#include <nlohmann/json.hpp>

#include "acbridge/common/IAcHost.hpp"
#include "addon/app/PacheteReguli.hpp"
#include "addon/features/CalcSyncService.hpp"
#include "addon/features/JournalService.hpp"
#include "addon/features/SyncCoordinator.hpp"
#include "addon/features/ValidationService.hpp"
#include "addon/svc/ProjectService.hpp"
#include "addon/validation/RosturiLaPredare.hpp"
#include "core/Dosare.hpp"
#include "export/AttachmentStaging.hpp"
#include "export/Bilant.hpp"
#include "export/BilantJson.hpp"
#include "export/Deliverable.hpp"
#include "export/DeliverableStager.hpp"
#include "export/DxfWriter.hpp"
#include "export/ExportReport.hpp"
#include "export/GpkgExporter.hpp"
#include "export/PdfSlots.hpp"
#include "export/QgisStyles.hpp"
#include "export/ZipAssembler.hpp"
#include "rules/PackResolver.hpp"
#include "rules/ReportModel.hpp"
#include "rules/RuleRecord.hpp"
#include "rules/SnapshotArchiver.hpp"
#include "rules/exec/Predare.hpp"
#include "store/ReadSnapshot.hpp"
#include "store/SchemaFromGpkg.hpp"
#include "store/StoreFeatureCursor.hpp"
#include "store/WorkingStore.hpp"

namespace QV::Addon::Svc {

namespace fs = std::filesystem;
using Core::ErrorCode;
using nlohmann::json;
namespace Dec = Core::Export::ExportDecision;

namespace {

constexpr const char* kExportSvcWhere = "ExportService::exportDeliverable";

std::unexpected<Core::Error> exportSvcFail(ErrorCode code, std::string message) {
    return Core::fail(code, std::move(message), kExportSvcWhere);
}

// Removes a folder with everything in it when the scope ends; failures are ignored.
class ExportSvcFolderGuard {
public:
    explicit ExportSvcFolderGuard(fs::path folder) : folder_(std::move(folder)) {}
    ~ExportSvcFolderGuard() {
        std::error_code ec;
        if (!folder_.empty()) fs::remove_all(folder_, ec);
    }
    ExportSvcFolderGuard(const ExportSvcFolderGuard&) = delete;
    ExportSvcFolderGuard& operator=(const ExportSvcFolderGuard&) = delete;

private:
    fs::path folder_;
};

// A cursor over features the call holds.
class ExportSvcVectorCursor final : public Core::Model::IFeatureCursor {
public:
    explicit ExportSvcVectorCursor(const std::vector<Core::Model::Feature>& features) : features_(features) {}
    std::optional<Core::Model::Feature> next() override {
        if (position_ >= features_.size()) return std::nullopt;
        return features_[position_++];
    }

private:
    const std::vector<Core::Model::Feature>& features_;
    std::size_t position_ = 0;
};

std::string exportSvcLocalTime(const char* format) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[64] = {};
    std::strftime(text, sizeof text, format, &local);
    return text;
}

Core::Result<Rules::RulePackPtr> exportSvcPinnedPack(const AcBridge::IAcHost& host, const std::string& id) {
    return Rules::PackResolver::resolve(RadaciniPacheteGazda(host), id);
}

}  // namespace

const char* gateStateName(Dec::GateState state) { return Dec::gateStateText(state); }

CalcSkipSummary summarizeCalcSkips(const std::vector<CalcSyncIssue>& issues) {
    CalcSkipSummary summary;
    std::set<AcBridge::AcGuid> seen;
    auto addOnce = [](std::vector<std::string>& list, const std::string& text) {
        if (std::find(list.begin(), list.end(), text) == list.end()) list.push_back(text);
    };
    for (const auto& issue : issues) {
        if (!seen.insert(issue.element).second) continue;
        ++summary.elements;
        switch (issue.code) {
            case static_cast<std::int16_t>(ErrorCode::TeamworkLocked):
                if (issue.message.empty()) ++summary.other;
                else addOnce(summary.heldBy, issue.message);
                break;
            case static_cast<std::int16_t>(ErrorCode::TeamworkOffline):
                summary.offline = true;
                break;
            case static_cast<std::int16_t>(ErrorCode::LayerHidden):
            case static_cast<std::int16_t>(ErrorCode::LayerLocked):
                if (issue.message.empty()) ++summary.other;
                else addOnce(summary.layers, issue.message);
                break;
            default:
                ++summary.other;
        }
    }
    return summary;
}

ExportService::ExportService(AcBridge::IAcHost& host, Store::WorkingStore& store, ProjectService& projects,
                             CalcSyncService& calcSync, const Calc::ContextCalcul& calcContext,
                             ValidationService& validation, JournalService& journal,
                             AcBridge::IAddOnObjectStore& objects, BilantTeritorialService& bilant,
                             AttachmentFolder attachmentFolder)
    : host_(host),
      store_(store),
      projects_(projects),
      calcSync_(calcSync),
      calcContext_(calcContext),
      validation_(validation),
      journal_(journal),
      objects_(objects),
      bilant_(bilant),
      attachmentFolder_(std::move(attachmentFolder)) {}

BilantTeritorialService::DupaVerificare ExportService::bilantDupaVerificare() const {
    return bilant_.bilantDupaVerificare();
}

const std::shared_ptr<BilantPastrat>& ExportService::keptBalance() const { return bilant_.keptBalance(); }

Core::Result<ExportOutcome> ExportService::exportDeliverable(const fs::path& outputDir,
                                                             const ExportOverride* override,
                                                             Core::Threads::CancelToken cancel) {
    // Gates.
    if (!store_.isOpen())
        return exportSvcFail(ErrorCode::NotFound, "no working store open — open and sync a project before export");
    auto pins = projects_.loadPins();
    if (!pins) return std::unexpected(std::move(pins.error()));
    if (pins->projectGuid == Core::Uuid{})
        return exportSvcFail(ErrorCode::NotFound, "project guid not minted — sync first");
    if (pins->rulepackId.empty()) return exportSvcFail(ErrorCode::NotFound, "no rule-pack pinned — configure first");
    const fs::path projectDir = Dosare::Proiect(pins->projectGuid);
    const std::string exportId = Core::Uuid::random().toString();
    const std::string projectGuid = pins->projectGuid.toString();

    ExportOutcome outcome;
    auto synced = calcSync_.syncCalculatedFields();
    if (!synced) return std::unexpected(std::move(synced.error()));
    outcome.calcSkipped = summarizeCalcSkips(synced->issues);

    std::vector<Rules::ReportRow> rows;
    ValidationService::AnchorRecord scope;
    auto tier1 = validation_.runTier1(&rows, &scope);
    if (!tier1) return std::unexpected(std::move(tier1.error()));
    auto generation = validation_.currentCursor();
    if (!generation) return std::unexpected(std::move(generation.error()));

    const Dec::GateState state = Dec::gateState(tier1->green, tier1->changeCursor, *generation);
    Dec::OverrideCheck check;
    if (override) {
        for (const auto& row : rows)
            if (row.alertKind == "Blocker" && (row.status == "Fail" || row.status == "Error"))
                check.overriddenRules.push_back(Dec::overriddenRuleText(row.number, row.rule));
        check.reason = override->reason;
        check.author = override->user;
        check.present = true;
    }
    auto gate = Dec::decide(state, check);
    if (!gate) return std::unexpected(std::move(gate.error()));
    if (!gate->open)
        return exportSvcFail(ErrorCode::Conflict, std::string("export blocked: ") + gateStateName(gate->state) +
                                                      " (Tier-1 not green and no complete override)");
    const std::string ts = override && !override->ts.empty() ? override->ts : SyncJournal::utcNow();
    if (gate->overrideUsed) {
        if (auto opened = journal_.ensureOpen(pins->projectGuid); !opened) return std::unexpected(opened.error());
        Store::JournalRow entry;
        entry.uuid = projectGuid;
        entry.gen = 0;
        entry.kind = "export_override";
        entry.author = override->user;
        entry.ts = ts;
        entry.cause = "ExportDeliverable";
        if (auto recorded = journal_.record(entry); !recorded) return std::unexpected(recorded.error());
    }

    // The plan's one PlanSpatial feature names the deliverable.
    Store::ReadSnapshot snapshot = Store::openSnapshot(store_);
    if (!snapshot.isOpen()) return exportSvcFail(ErrorCode::NotFound, "cannot open a read snapshot");
    auto planRows = snapshot.attributesOfLayer("PlanSpatial");
    if (!planRows) return std::unexpected(std::move(planRows.error()));
    if (planRows->empty())
        return exportSvcFail(ErrorCode::NotFound, "no PlanSpatial feature — cannot name the deliverable");
    if (planRows->size() > 1)
        return exportSvcFail(ErrorCode::Conflict, "expected exactly one PlanSpatial feature, found " +
                                                      std::to_string(planRows->size()) +
                                                      " — cannot name the deliverable deterministically");
    const json planAttributes =
        (*planRows)[0].attributes ? *(*planRows)[0].attributes : json::object();

    auto pack = exportSvcPinnedPack(host_, pins->rulepackId);
    if (!pack) return std::unexpected(std::move(pack.error()));
    const Rules::RulePack& rulePack = **pack;
    const auto planType = static_cast<std::int32_t>(rulePack.planType);
    const std::string planTypeText(Rules::planTypeText(planType));
    auto name = Rules::Predare::NumeleLivrabilului(planAttributes, planType, &rulePack.vocabularies());
    if (!name) return std::unexpected(std::move(name.error()));

    // The staged deliverable, in a temporary folder of its own.
    const fs::path tempDir = fs::temp_directory_path() / ("qv-export-" + exportId);
    ExportSvcFolderGuard tempGuard(tempDir);
    const fs::path staging = tempDir / "staging.gpkg";
    if (auto staged = Core::Export::DeliverableStager::stage(rulePack.packDir() / "template.gpkg", staging); !staged)
        return std::unexpected(staged.error());
    if (auto row = Core::Export::VersionTable::rowFromPins(rulePack.validatorLine, rulePack.kitVersion,
                                                           rulePack.validatorDate, planTypeText))
        if (auto written = Core::Export::VersionTable::write(staging, *row); !written)
            return std::unexpected(written.error());
    if (auto styled = Core::Export::QgisStyle::writeLayerStyles(staging); !styled)
        return std::unexpected(std::move(styled.error()));
    auto schemaRead = Core::Model::schemaFromGpkg(staging);
    if (!schemaRead) return std::unexpected(std::move(schemaRead.error()));
    const auto schema = std::make_shared<const Core::Model::SchemaModel>(std::move(*schemaRead));
    std::vector<std::string> layerNames;
    for (const auto& layer : schema->layers()) layerNames.push_back(layer.name);

    // The gaps between zones are closed in a copy of the store, never in the project's own; a
    // closing that cannot be measured still exports, with its reason in the figures.
    RosturiLaPredare::IntrariAncora ancora;
    if (scope.anchor) {
        if (!scope.anchor->geometry.isEmpty()) ancora.uat = scope.anchor->geometry;
        if (!scope.anchor->siruta.empty()) ancora.siruta = scope.anchor->siruta;
    }
    ancora.data = scope.runDate;
    auto closing = RosturiLaPredare::Inchide(store_, tempDir / "rosturi", *pack, schema, rows, ancora);
    RosturiLaPredare::Rezultat rosturi =
        closing ? std::move(*closing) : RosturiLaPredare::Nemasurat(closing.error().message);
    Store::ReadSnapshot closedSnapshot;
    if (rosturi.copie) {
        closedSnapshot = Store::openSnapshot(*rosturi.copie);
        if (!closedSnapshot.isOpen())
            return exportSvcFail(ErrorCode::NotFound, "cannot open a read snapshot of the closed-gaps copy");
    }
    {
        auto cursor = Store::MultiLayerFeatureCursor::open(rosturi.copie ? closedSnapshot : snapshot, layerNames);
        if (!cursor) return std::unexpected(std::move(cursor.error()));
        auto exported = Core::Export::GpkgExporter::exportTo(staging, *cursor, calcContext_, {}, cancel);
        if (!exported) return std::unexpected(std::move(exported.error()));
    }
    if (auto finished = Core::Export::GpkgExporter::finish(staging); !finished)
        return std::unexpected(finished.error());
    std::error_code sizeError;
    const auto stagedSize = fs::file_size(staging, sizeError);
    if (sizeError) return exportSvcFail(ErrorCode::Io, "cannot stat staged deliverable: " + sizeError.message());

    Core::Export::ExportStage stage;
    stage.stagingDir = tempDir;
    stage.archiveRootName = *name;
    for (const auto& folder : Core::Export::Deliverable::folderNames()) stage.subfolders.push_back(folder);
    stage.avizePrefix = Core::Export::Deliverable::prefixAvize(planType);
    stage.stagedFiles.push_back({fs::path("0_Seturi_date_spatiale") / (*name + ".gpkg"), staging, stagedSize});
    const json folderTree = Core::Export::Deliverable::folderTreeJson();
    auto slots = Core::Zip::PdfSlotManager::slotsFromRule50(folderTree);
    if (!slots) return std::unexpected(std::move(slots.error()));
    auto attachmentsDir = attachmentFolder_ ? attachmentFolder_() : Core::Result<fs::path>(projectDir / "attachments");
    if (!attachmentsDir) return std::unexpected(std::move(attachmentsDir.error()));
    const std::size_t before = stage.stagedFiles.size();
    if (auto attached = Core::Export::stageAttachments(objects_, stage, *slots, *attachmentsDir); !attached)
        return std::unexpected(attached.error());
    outcome.attachedDocuments = static_cast<std::uint32_t>(stage.stagedFiles.size() - before);

    // The four output files are written into a temporary folder inside the output folder and
    // take their names only once everything else has succeeded.
    const fs::path zipFinal = outputDir / (*name + ".zip");
    const fs::path reportFinal = outputDir / "raport.csv";
    const fs::path exportReportFinal = outputDir / "raport_export.json";
    const fs::path bilantFinal = outputDir / "bilant_teritorial.csv";
    const fs::path pendingDir = outputDir / (".qv-export-" + exportId);
    std::error_code mkError;
    fs::create_directories(pendingDir, mkError);
    if (mkError) return exportSvcFail(ErrorCode::Io, "cannot create the output folder: " + mkError.message());
    ExportSvcFolderGuard pendingGuard(pendingDir);
    const fs::path zipPending = pendingDir / (*name + ".zip");
    const fs::path reportPending = pendingDir / "raport.csv";
    const fs::path bilantPending = pendingDir / "bilant_teritorial.csv";

    auto zipped = Core::Export::ZipAssembler{}.assemble(stage, folderTree, zipPending, cancel);
    if (!zipped) return std::unexpected(std::move(zipped.error()));
    stage.zipPath = *zipped;
    if (auto again = validation_.tier1ForExport(&stage, &rows); !again) return std::unexpected(again.error());

    Core::Export::ExportReport report;
    report.exportId = exportId;
    report.projectGuid = projectGuid;
    report.packId = rulePack.packId;
    report.templateVersion = rulePack.templateVersion;
    report.validatorLine = !rulePack.validatorLine.empty() ? rulePack.validatorLine
                           : !pins->validatorLine.empty() ? pins->validatorLine
                                                          : std::string("stable");
    report.planType = planTypeText;
    report.deliverableName = *name;
    report.state = gateStateName(gate->state);
    report.open = gate->open;
    report.overrideUsed = gate->overrideUsed;
    if (gate->overrideUsed) {
        report.overriddenRules = check.overriddenRules;
        report.reason = check.reason;
        report.author = check.author;
        report.timestamp = ts;
    }
    report.blockerCount = tier1->blockerCount;
    report.warningCount = tier1->warningCount;
    report.watermark = std::to_string(tier1->changeCursor);
    report.gasite = rosturi.rosturi;
    report.arieMp = rosturi.ariaRosturilor;
    report.celMaiLatM = rosturi.celMaiLat;
    report.inchise = rosturi.inchise;
    report.ramase = rosturi.rosturiDeschise;
    report.ramaseArieMp = rosturi.ariaDeschisa;
    report.rand = RosturiLaPredare::Mesaj(rosturi);
    outcome.rosturi = report.rand;
    outcome.gasite = rosturi.rosturi;
    outcome.inchise = rosturi.inchise && rosturi.rosturi > rosturi.rosturiDeschise
                          ? rosturi.rosturi - rosturi.rosturiDeschise
                          : 0;
    Rules::ReportModel reportModel;
    reportModel.insertBeforeVersionRow(rows);
    if (auto written = Core::Export::ExportReportWriter::write(report, reportModel, pendingDir); !written)
        return std::unexpected(written.error());

    // The balance never ends the export.
    const int unit = Core::Export::Bilant::estePug(planTypeText) ? 1 : 0;
    bool bilantWritten = false;
    auto measured = Core::Export::Bilant::citesteStraturile(staging, planTypeText);
    if (!measured) {
        outcome.bilant = json{{"eroare", measured.error().message}};
    } else {
        std::string title = *name;
        const std::string planTitle = jsonText(planAttributes, "TitluPlan");
        if (!planTitle.empty()) title = planTitle + " (" + *name + ")";
        const std::string csv = Core::Export::Bilant::scrieCsv(*measured, unit, title);
        if (!Core::Export::writeTextFile(bilantPending, csv)) {
            std::error_code ignored;
            fs::remove(bilantPending, ignored);
            outcome.bilant = json{{"eroare", "nu am putut scrie " + bilantFinal.string()}};
        } else {
            bilantWritten = true;
            outcome.bilant = Core::Export::Bilant::raspunsJson(*measured, unit, planTypeText);
            outcome.bilant["csv"] = bilantFinal.string();
        }
    }

    json manifest = {{"exportId", exportId},
                     {"kind", "export"},
                     {"projectGuid", projectGuid},
                     {"packId", report.packId},
                     {"templateVersion", report.templateVersion},
                     {"validatorLine", report.validatorLine},
                     {"deliverableName", *name},
                     {"gateState", report.state},
                     {"gateOpen", gate->open},
                     {"overrideUsed", gate->overrideUsed},
                     {"blockerCount", tier1->blockerCount},
                     {"warningCount", tier1->warningCount},
                     {"watermark", tier1->changeCursor},
                     {"ts", ts}};
    auto archived = Rules::SnapshotArchiver::archive(
        2, {staging, reportPending, manifest.dump(2, ' ', false, json::error_handler_t::replace)}, projectDir);
    if (!archived) return std::unexpected(std::move(archived.error()));

    // Everything succeeded: the new files take their names.
    auto place = [](const fs::path& from, const fs::path& to) -> Core::Status {
        std::error_code ec;
        fs::rename(from, to, ec);
        if (ec) return exportSvcFail(ErrorCode::Io, "cannot place " + to.filename().string() + ": " + ec.message());
        return {};
    };
    if (auto placed = place(zipPending, zipFinal); !placed) return std::unexpected(placed.error());
    if (auto placed = place(reportPending, reportFinal); !placed) return std::unexpected(placed.error());
    if (auto placed = place(pendingDir / "raport_export.json", exportReportFinal); !placed)
        return std::unexpected(placed.error());
    if (bilantWritten) {
        if (auto placed = place(bilantPending, bilantFinal); !placed) return std::unexpected(placed.error());
    } else {
        std::error_code ignored;
        fs::remove(bilantFinal, ignored);
    }

    outcome.deliverableZip = zipFinal;
    outcome.report = reportFinal;
    outcome.archiveDir = *archived;
    for (const auto& slot : *slots)
        outcome.documentSlots.push_back({slot.folder, slot.required, slot.assigned.has_value()});
    return outcome;
}

Core::Result<ExportService::SelectionExportOutcome> ExportService::exportSelection(
    const fs::path& outputDir, const std::vector<SelectionItem>& items, const std::string& format,
    SelectionScope scope, Core::Threads::CancelToken cancel) {
    if (format != "dxf" && format != "gpkg")
        return exportSvcFail(ErrorCode::Parse, "format must be dxf or gpkg, got '" + format + "'");
    if (!store_.isOpen())
        return exportSvcFail(ErrorCode::NotFound, "no working store open — sync a project before exporting");

    const bool all = scope == SelectionScope::All;
    std::vector<std::string> layers;
    std::set<std::string> wanted;
    if (!all)
        for (const auto& item : items) {
            if (std::find(layers.begin(), layers.end(), item.layer) == layers.end()) layers.push_back(item.layer);
            wanted.insert(item.uuid.toString());
        }
    std::vector<Core::Model::Feature> kept;
    if (all || !layers.empty()) {
        Store::ReadSnapshot snapshot = Store::openSnapshot(store_);
        if (!snapshot.isOpen()) return exportSvcFail(ErrorCode::NotFound, "cannot open a read snapshot");
        if (all) {
            auto names = snapshot.layerNames();
            if (!names) return std::unexpected(std::move(names.error()));
            layers = std::move(*names);
        }
        auto cursor = Store::MultiLayerFeatureCursor::open(snapshot, layers);
        if (!cursor) return std::unexpected(std::move(cursor.error()));
        while (auto feature = cursor->next())
            if (all || wanted.contains(feature->uuid.toString())) kept.push_back(std::move(*feature));
    }
    if (kept.empty())
        return exportSvcFail(ErrorCode::Parse, all ? "the plan carries no exportable feature"
                                                   : "the selection carries no exportable feature");

    const std::string fileName = std::string(all ? "Plan_" : "Selectie_") + exportSvcLocalTime("%Y%m%d_%H%M%S") +
                                 (format == "dxf" ? ".dxf" : ".gpkg");
    const fs::path target = outputDir / fileName;
    if (format == "dxf") {
        // The writer builds the drawing beside the target and moves it over the name when done.
        auto written = Core::Export::writeSelectionDxf(target, kept);
        if (!written) return std::unexpected(std::move(written.error()));
        return SelectionExportOutcome{target, kept.size()};
    }

    auto pins = projects_.loadPins();
    if (!pins) return std::unexpected(std::move(pins.error()));
    if (pins->rulepackId.empty()) return exportSvcFail(ErrorCode::NotFound, "no rule-pack pinned — configure first");
    auto pack = exportSvcPinnedPack(host_, pins->rulepackId);
    if (!pack) return std::unexpected(std::move(pack.error()));
    const fs::path tempDir = fs::temp_directory_path() / ("qv-selexp-" + Core::Uuid::random().toString());
    ExportSvcFolderGuard tempGuard(tempDir);
    const fs::path staging = tempDir / "selectie.gpkg";
    if (auto staged = Core::Export::DeliverableStager::stage((*pack)->packDir() / "template.gpkg", staging); !staged)
        return std::unexpected(staged.error());
    if (auto schema = Core::Model::schemaFromGpkg(staging); !schema) return std::unexpected(std::move(schema.error()));
    {
        ExportSvcVectorCursor cursor(kept);
        auto exported = Core::Export::GpkgExporter::exportTo(staging, cursor, calcContext_, {}, cancel);
        if (!exported) return std::unexpected(std::move(exported.error()));
    }
    if (auto finished = Core::Export::GpkgExporter::finish(staging); !finished)
        return std::unexpected(finished.error());

    // Copied beside the target in the output folder, then moved over its name: an earlier file of
    // that name stays whole until the new one is complete.
    const fs::path pending = outputDir / ("." + fileName + ".partial");
    std::error_code ec;
    fs::copy_file(staging, pending, fs::copy_options::overwrite_existing, ec);
    if (!ec) fs::rename(pending, target, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(pending, ignored);
        return exportSvcFail(ErrorCode::Io, "cannot place the export: " + ec.message());
    }
    return SelectionExportOutcome{target, kept.size()};
}

}  // namespace QV::Addon::Svc
