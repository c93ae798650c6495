#pragma once
// Bringing DXF, GeoPackage and GeoJSON files into the plan: inspection and the mapping dialogue
// with the import palette, plan and context imports through to elements, store rows, journal and
// report, and the context batches (find, remove, refresh, list, what they brought). Everything
// runs on the host's main thread; the service keeps no state between calls.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "addon/import/ElementMaterializer.hpp"
#include "core/Bbox.hpp"
#include "core/Error.hpp"
#include "core/ReprojectFn.hpp"
#include "core/Uuid.hpp"
#include "core/VertexSnapping.hpp"
#include "import/ImportPipeline.hpp"
#include "import/ImportReport.hpp"
#include "store/ContextSourceRepo.hpp"
#include "store/ProjectRecords.hpp"
#include "store/SchemaModel.hpp"
#include "store/Threads.hpp"

namespace QV::Store {
class WorkingStore;
}

namespace QV::Addon::Svc {

class JournalService;
class ProjectService;

struct ImportOutcome {
    std::uint64_t featuresRead = 0, created = 0, aspatialObjects = 0, aspatialMirrored = 0, skipped = 0, failed = 0,
                  newFeatures = 0, updatedFeatures = 0, unchangedFeatures = 0;
    std::vector<MaterializeFailure> failures;
    Core::Import::ImportReport report;
    std::string sourceId;  // the batch id of a context import
    std::uint64_t adoptedKept = 0;
    std::optional<double> workingRadius;  // context imports only
};

// The palette's import request.
struct ImportRequest {
    std::filesystem::path path;
    std::optional<std::vector<Core::Import::LayerMapping>> layers;  // present with a "mappingSpec"
    std::string sourceCrs;
    bool context = false;
    std::optional<bool> cadastralLabels;
    std::optional<double> radius;
    bool radiusInvalid = false;
};

struct ContextBatchInfo {
    std::string id;
    std::string path, layer, importedTs;
    std::int64_t featureCount = 0;
    std::string crs;
    std::int32_t fileState = 0;  // 0 unknown, 1 unchanged, 2 changed
    std::optional<double> radius;
    std::optional<std::uint64_t> inPlan;
};

struct BroughtFeatures {
    std::vector<std::string> ids;
    bool complete = true;
    std::string shapes = "{}";  // GeoJSON FeatureCollection text
    bool shapesComplete = true;
    std::optional<Core::Map::Bbox> box;
};

// When a context import replaces an earlier batch (a refresh, or a file imported again), the
// earlier batch is removed only once the file has been read, so that a file that moved or broke
// leaves the earlier batch in place.
struct ReplaceBatch {
    std::string undoName;
    std::uint64_t* adoptedKept = nullptr;  // receives the adopted elements left in place
};

class ImportService {
public:
    using SourceFactory =
        std::function<std::unique_ptr<Core::Import::IImportSource>(const std::filesystem::path&, std::string_view)>;
    using SchemaProvider = std::function<Core::Result<Core::Model::SchemaModel>()>;
    using AfterImport = std::function<void()>;

    ImportService(ElementMaterializer& materializer, Store::WorkingStore& store, ProjectService& project,
                  JournalService& journal, SourceFactory sourceFactory, Core::Geom::ReprojectFn reproject,
                  SchemaProvider schemaProvider, AfterImport afterImport);

    // The application's source factory: ".dxf" a DXF source (parcels of "IMOBILE_ACTIVE" labelled
    // by "IMOBILE_TEXT" and "LABEL", EPSG code from the hint, else 3844), ".geojson" and ".json"
    // a context payload (the hint standing for the system a file names none of), anything else a
    // GeoPackage. Opens nothing.
    static SourceFactory defaultSourceFactory();
    Core::Result<Core::Model::SchemaModel> templateSchema() const;

    // ---- inspection and mapping ----
    Core::Result<Core::Import::ImportInspection> openSource(const std::filesystem::path& path, std::string_view sourceCrs,
                                                            bool context);
    static nlohmann::json inventoryJson(const Core::Import::ImportInspection& inspection, std::string_view path);
    static nlohmann::json mappingJson(const Core::Import::ImportInspection& inspection, std::string_view path);
    static ImportRequest parseMappingSpec(const nlohmann::json& request);
    static std::pair<std::optional<double>, bool> parseRadius(const nlohmann::json& request);

    // ---- running an import ----
    // The CRS hint goes to the source factory and stands for every layer whose own CRS names no
    // EPSG code. A run that draws nothing, keeps nothing of an earlier batch and writes no row
    // without geometry fails (`isNothingImported`); when nothing was read it fails before an
    // earlier batch is replaced. A context import's store writes go in one transaction; when they fail, the
    // elements just drawn are removed again and the error is answered.
    Core::Result<ImportOutcome> runImport(const std::filesystem::path& source, const std::vector<Core::Import::LayerMapping>& mappings,
                                          const Core::Threads::CancelToken& cancel, const std::filesystem::path& reportFolder,
                                          std::string_view sourceCrs, bool context, const Core::Uuid& batchId,
                                          bool cadastralLabels, std::optional<double> radius,
                                          std::optional<ReplaceBatch> replace = std::nullopt);
    static std::string fileSha256Hex(const std::filesystem::path& file);
    // Only a whole path: a relative one would be resolved against the program's working folder.
    // The refusal is code 12 in the interface language, naming the path as its subject.
    static Core::Status checkSourcePath(const std::filesystem::path& path);
    // The failure of a run that brought nothing into the plan (code 12, in the interface language).
    static bool isNothingImported(const Core::Error& e);
    static constexpr const char* kNothingImportedWhere = "ImportService::runImport";
    static Core::Error error(Core::ErrorCode code, std::string message);

    // ---- context batches ----
    Core::Result<std::optional<Core::Uuid>> findContextBatch(const std::filesystem::path& path);
    Core::Status removeContextBatch(const Core::Uuid& batch, std::string_view undoName, std::uint64_t* keptAdopted = nullptr);
    Core::Result<ImportOutcome> refreshContextBatch(const Core::Uuid& batch, const Core::Threads::CancelToken& cancel,
                                                    bool cadastralLabels, std::optional<double> radius);
    Core::Result<std::vector<ContextBatchInfo>> listContextBatches();
    Core::Result<std::uint64_t> countBroughtFeatures(const Store::ContextSource& row, const ContextIndex& index);
    Core::Result<BroughtFeatures> listBroughtFeatureIds(int mode);

    // ---- plan batches and working radius ----
    PlanBatches loturiDinPlan();
    static std::optional<double> batchRadius(const Store::ContextSource& row, const PlanBatches& batches);
    Core::Result<double> lastWorkingRadius();

    // ---- report ----
    static Core::Import::ImportReport buildReport(const std::string& fileName, const std::string& timestamp,
                                                  const ImportOutcome& totals, const MaterializeStats& stats,
                                                  const std::vector<Core::Model::Feature>& features,
                                                  const Core::Geom::SnapReport& snap);
    static std::optional<Core::Import::ImportWarning> missingCodeColumns(
        const std::vector<Core::Import::SourceLayerInfo>& inventory, const std::vector<Core::Import::LayerMapping>& mappings,
        const Core::Model::SchemaModel& schema);
    static std::uint64_t farFromPlanKm(const std::vector<Core::Model::Feature>& features, std::pair<double, double> anchor);

private:
    // Pins, store opened, register listed; nothing when the project has no project object.
    Core::Result<std::optional<std::vector<Store::ContextSource>>> openRegister(bool requireProjectObject);
    Core::Status ensureStoreOpen(const Core::Uuid& project);

    ElementMaterializer& materializer_;
    Store::WorkingStore& store_;
    ProjectService& project_;
    JournalService& journal_;
    SourceFactory sourceFactory_;
    Core::Geom::ReprojectFn reproject_;
    SchemaProvider schemaProvider_;
    AfterImport afterImport_;
};

// "accept", "reproject" or "assign".
std::string verdictName(std::int32_t verdict);
// The endpoint code of a failed import.
std::string importErrorCode(Core::ErrorCode code);

// Undo names of a batch removal, by caller, in the interface language.
std::string undoNameRefresh();
std::string undoNameContextImport();
std::string undoNameBatchRemoval();

// "LayerImportReport::addWarning": a repeat counts, its first sample stays.
void addWarning(Core::Import::LayerImportReport& layer, const std::string& code, const std::string& sample);
// "ImportReport::layerEntry": found by exact name, else appended.
Core::Import::LayerImportReport& layerEntry(Core::Import::ImportReport& report, const std::string& layer);

}  // namespace QV::Addon::Svc
