#pragma once
// The hand-in export: one ZIP archive named after the plan (the official GeoPackage filled from
// the working store, the attached documents in the fixed folder tree), and beside it the
// validation report, the export report and the territorial balance, plus a dated copy in the
// project's archive folder. Also the quick working copies of plan features (a selection or the
// whole plan) to a GeoPackage or a DXF drawing, and the kept territorial balance the validation
// runs refresh.
//
// Nothing the export writes into the output folder takes a final name before the export has
// succeeded: the archive and the reports are built under a temporary folder inside the output
// folder and moved over their names at the very end, so a failed export leaves the last good
// deliverable as it was.
//
// Included by the application, the router's export routes and their tests only.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "addon/export/BilantPastrat.hpp"
#include "core/Error.hpp"
#include "core/Uuid.hpp"
#include "export/ExportDecision.hpp"
#include "export/ExportRequest.hpp"
#include "store/Threads.hpp"

namespace QV::AcBridge {
class IAcHost;
class IAddOnObjectStore;
}  // namespace QV::AcBridge
namespace QV::Calc {
struct ContextCalcul;
}
namespace QV::Store {
class WorkingStore;
}

namespace QV::Addon::Svc {

class CalcSyncService;
class JournalService;
class ProjectService;
class ValidationService;
struct CalcSyncIssue;

// The report name of a gate state: "GreenCurrent", "GreenStale", "Blockers", else "Unknown".
const char* gateStateName(Core::Export::ExportDecision::GateState state);

// The calculated-field sync's skipped elements summarised: each element counted once, classified
// by its first entry.
CalcSkipSummary summarizeCalcSkips(const std::vector<CalcSyncIssue>& issues);

class ExportService {
public:
    struct SelectionItem {
        Core::Uuid uuid;
        std::string layer;
    };
    enum class SelectionScope : std::int32_t { Selection = 0, All = 1 };
    struct SelectionExportOutcome {
        std::filesystem::path path;
        std::uint64_t features = 0;
    };
    // The project's attachment folder, where attachment files are looked for; an error when the
    // project has none yet.
    using AttachmentFolder = std::function<Core::Result<std::filesystem::path>()>;

    // Every reference outlives the service. The kept balance is the balance service's.
    ExportService(AcBridge::IAcHost& host, Store::WorkingStore& store, ProjectService& projects,
                  CalcSyncService& calcSync, const Calc::ContextCalcul& calcContext, ValidationService& validation,
                  JournalService& journal, AcBridge::IAddOnObjectStore& objects, BilantTeritorialService& bilant,
                  AttachmentFolder attachmentFolder);

    // The deliverable export into `outputDir`. The override is read, never kept; the cancel token
    // is read by the GeoPackage export and the ZIP assembly.
    Core::Result<ExportOutcome> exportDeliverable(const std::filesystem::path& outputDir,
                                                  const ExportOverride* override, Core::Threads::CancelToken cancel);

    // The features of the items (or every feature of the plan) to one file in `outputDir`,
    // "Selectie_"/"Plan_" and the local time; `format` exactly "dxf" or "gpkg".
    Core::Result<SelectionExportOutcome> exportSelection(const std::filesystem::path& outputDir,
                                                         const std::vector<SelectionItem>& items,
                                                         const std::string& format, SelectionScope scope,
                                                         Core::Threads::CancelToken cancel);

    // The after-run callback of the kept balance, for the validation worker.
    BilantTeritorialService::DupaVerificare bilantDupaVerificare() const;
    const std::shared_ptr<BilantPastrat>& keptBalance() const;
    BilantTeritorialService& bilant() { return bilant_; }

private:
    AcBridge::IAcHost& host_;
    Store::WorkingStore& store_;
    ProjectService& projects_;
    CalcSyncService& calcSync_;
    const Calc::ContextCalcul& calcContext_;
    ValidationService& validation_;
    JournalService& journal_;
    AcBridge::IAddOnObjectStore& objects_;
    BilantTeritorialService& bilant_;
    AttachmentFolder attachmentFolder_;
};

}  // namespace QV::Addon::Svc
