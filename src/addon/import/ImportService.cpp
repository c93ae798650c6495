#include "addon/import/ImportService.hpp"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <set>
#include <system_error>

#include "acbridge/common/AcGuid.hpp"
#include "addon/features/JournalService.hpp"
#include "addon/features/SyncCoordinator.hpp"
#include "addon/svc/ProjectService.hpp"
#include "core/Digest.hpp"
#include "core/Limba.hpp"
#include "core/Log.hpp"
#include "import/CrsText.hpp"
#include "import/DxfImportSource.hpp"
#include "import/GeoJsonContextSource.hpp"
#include "import/GpkgImportSource.hpp"
#include "site/SiteContext.hpp"
#include "store/AuthorIdentity.hpp"
#include "store/JournalRow.hpp"
#include "store/ReadSnapshot.hpp"
#include "store/SchemaFromGpkg.hpp"
#include "store/WorkingStore.hpp"

namespace QV::Addon::Svc {

using Core::ErrorCode;
using Core::Import::ImportPipeline;

namespace {

constexpr const char* kWhere = "ImportService";

std::string lowerExtension(const std::filesystem::path& p) {
    std::string ext = p.extension().string();
    for (auto& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

std::string radiusMessage() {
    return "raza de lucru trebuie sa fie intre 0 si " + std::to_string(static_cast<int>(Site::kRazaMaxima)) + " m";
}

bool english() { return Limba::Curenta() == 1; }

std::string inLanguage(const std::string& romanian, const std::string& english) {
    return Limba::Curenta() == Limba::kEngleza ? english : romanian;
}

// Why a run brought nothing into the plan, and what the user can do about it.
std::string nothingImportedMessage(const std::vector<Core::Import::LayerMapping>& mappings, std::uint64_t read,
                                   const MaterializeStats& stats) {
    const bool anyMapped =
        std::any_of(mappings.begin(), mappings.end(), [](const auto& m) { return !m.targetLayer.empty(); });
    if (!anyMapped)
        return inLanguage("Nu a intrat nimic în plan: niciun strat din fișier nu are un strat țintă. Alege stratul țintă al "
                          "fiecărui strat de adus și importă din nou.",
                          "Nothing went into the plan: no layer of the file has a target layer. Choose the target layer of "
                          "each layer to bring in and import again.");
    if (read == 0)
        return inLanguage("Nu a intrat nimic în plan: straturile alese nu au niciun obiect cu geometrie (poligon sau linie). "
                          "Verifică fișierul în programul GIS sau alege alte straturi.",
                          "Nothing went into the plan: the chosen layers hold no feature with a geometry (polygon or line). "
                          "Check the file in your GIS program or choose other layers.");
    std::string out = inLanguage("Nu a intrat nimic în plan: niciunul din cele " + std::to_string(read) +
                                     " obiecte citite nu s-a putut desena.",
                                 "Nothing went into the plan: none of the " + std::to_string(read) +
                                     " features read could be drawn.");
    if (!stats.failures.empty())
        out += inLanguage(" Primul refuz (" + stats.failures.front().layer + "): " + stats.failures.front().message + ".",
                          " The first refusal (" + stats.failures.front().layer + "): " + stats.failures.front().message + ".");
    out += inLanguage(" Verifică geometriile și sistemul de coordonate ales, apoi importă din nou.",
                      " Check the geometries and the chosen coordinate system, then import again.");
    return out;
}

}  // namespace

Core::Status ImportService::checkSourcePath(const std::filesystem::path& path) {
    if (path.is_absolute()) return {};
    return Core::fail(ErrorCode::Invalid,
                      inLanguage("Calea fișierului trebuie să fie întreagă, de la rădăcina discului (de pildă "
                                 "/home/nume/date/zone.geojson), nu relativă: «" + path.string() +
                                     "». Alege fișierul cu «Alege fișierul...» sau scrie calea întreagă.",
                                 "The file's path must be complete, from the root of the disk (for example "
                                 "/home/name/data/zones.geojson), not relative: «" + path.string() +
                                     "». Choose the file with «Choose file...» or type its full path."),
                      kWhere, std::nullopt, path.string());
}

bool ImportService::isNothingImported(const Core::Error& e) {
    return e.where == kNothingImportedWhere && e.code == ErrorCode::Invalid;
}

std::string verdictName(std::int32_t verdict) {
    if (verdict == 0) return "accept";
    if (verdict == 1) return "reproject";
    return "assign";
}

std::string importErrorCode(ErrorCode code) {
    switch (code) {
        case ErrorCode::Parse:
        case ErrorCode::Invalid: return "E_INVALID";
        case ErrorCode::NotFound: return "E_NOT_READY";
        case ErrorCode::Cancelled: return "E_CANCELLED";
        case ErrorCode::TeamworkForbidden: return "E_TEAMWORK_FORBIDDEN";
        case ErrorCode::TeamworkLocked: return "E_TEAMWORK_LOCKED";
        case ErrorCode::TeamworkOffline: return "E_TEAMWORK_OFFLINE";
        default: return "E_IMPORT_FAILED";
    }
}

std::string undoNameRefresh() { return english() ? "Quorvia context refresh" : "Reîmprospătare context Quorvia"; }
std::string undoNameContextImport() { return english() ? "Quorvia context import" : "Aducere context Quorvia"; }
std::string undoNameBatchRemoval() { return english() ? "Quorvia context batch removal" : "Scoatere lot context Quorvia"; }

ImportService::ImportService(ElementMaterializer& materializer, Store::WorkingStore& store, ProjectService& project,
                             JournalService& journal, SourceFactory sourceFactory, Core::Geom::ReprojectFn reproject,
                             SchemaProvider schemaProvider, AfterImport afterImport)
    : materializer_(materializer), store_(store), project_(project), journal_(journal),
      sourceFactory_(std::move(sourceFactory)), reproject_(std::move(reproject)),
      schemaProvider_(std::move(schemaProvider)), afterImport_(std::move(afterImport)) {}

ImportService::SourceFactory ImportService::defaultSourceFactory() {
    return [](const std::filesystem::path& path, std::string_view crs) -> std::unique_ptr<Core::Import::IImportSource> {
        const std::string ext = lowerExtension(path.filename());
        if (ext == ".dxf") {
            Core::Import::DxfImportSettings settings;
            settings.epsg = Core::Geom::parseEpsgCode(crs).value_or(3844);
            settings.parcelLayer = "IMOBILE_ACTIVE";
            settings.labelLayers = {"IMOBILE_TEXT", "LABEL"};
            settings.outputLayer = "parcele";
            settings.idField = "cad_id";
            settings.autoParcelLayer = true;
            return std::make_unique<Core::Import::DxfImportSource>(path, std::move(settings));
        }
        if (ext == ".geojson" || ext == ".json") return std::make_unique<Core::Import::GeoJsonContextSource>(path, crs);
        return std::make_unique<Core::Import::GpkgImportSource>(path);
    };
}

Core::Result<Core::Model::SchemaModel> ImportService::templateSchema() const {
    if (!schemaProvider_) return Core::fail(ErrorCode::NotFound, "no rule-pack id given", "ImportService::templateSchema");
    return schemaProvider_();
}

Core::Error ImportService::error(ErrorCode code, std::string message) { return Core::Error(code, std::move(message), kWhere); }

std::string ImportService::fileSha256Hex(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return {};
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return {};
    const auto digest = Core::sha256(std::span<const std::uint8_t>(bytes));
    return Core::toHex(digest);
}

Core::Status ImportService::ensureStoreOpen(const Core::Uuid& project) {
    if (store_.isOpen()) return {};
    Store::OpenOptions options;
    options.journalDelete = false;
    options.busyTimeoutMs = 5000;
    return store_.openForProject(project, options);
}

Core::Result<ImportOutcome> ImportService::runImport(const std::filesystem::path& source,
                                                     const std::vector<Core::Import::LayerMapping>& mappings,
                                                     const Core::Threads::CancelToken& cancel,
                                                     const std::filesystem::path& reportFolder, std::string_view sourceCrs,
                                                     bool context, const Core::Uuid& batchId, bool cadastralLabels,
                                                     std::optional<double> radius, std::optional<ReplaceBatch> replace) {
    if (context && radius && !Site::MarjaValida(*radius)) return std::unexpected(error(ErrorCode::Parse, radiusMessage()));
    if (auto checked = checkSourcePath(source); !checked) return std::unexpected(std::move(checked.error()));

    (void)project_.refreshGeoRef();
    const auto started = std::chrono::steady_clock::now();
    const double storedRate = Site::CitesteRitmulDesenului();

    std::unique_ptr<Core::Import::IImportSource> src = sourceFactory_ ? sourceFactory_(source, sourceCrs) : nullptr;
    if (!src) return std::unexpected(error(ErrorCode::State, "import source factory returned null"));

    std::vector<Core::Import::LayerMapping> chosen;
    if (context) {
        auto inventory = src->scan();
        if (!inventory) return std::unexpected(std::move(inventory.error()));
        chosen = ImportPipeline::identityMapping(*inventory);
    } else {
        chosen = mappings;
    }

    Core::Geom::SnapReport snap;
    auto read = ImportPipeline::readMapped(*src, chosen, reproject_, cancel, &snap, sourceCrs);
    if (!read) return std::unexpected(std::move(read.error()));
    std::vector<Core::Model::Feature>& features = *read;
    // A run that reads nothing brings nothing: it fails before any batch it replaces is removed.
    if (features.empty())
        return Core::fail(ErrorCode::Invalid, nothingImportedMessage(chosen, 0, {}), kNothingImportedWhere);

    // The project's own id, given to it now if it has none yet: an import must never write under
    // the nil id that every project not yet set up would share.
    auto guid = project_.projectGuid();
    if (!guid) return std::unexpected(std::move(guid.error()));
    const Core::Uuid projectId = *guid;
    if (auto opened = ensureStoreOpen(projectId); !opened) return std::unexpected(std::move(opened.error()));

    std::vector<std::string> requestIds;
    std::uint64_t alreadyThere = 0;
    if (context) {
        requestIds = Core::Import::ImportRequestIds::fromFile(source);
    } else {
        std::set<std::string> layers;
        for (const auto& f : features) layers.insert(f.layer);
        const Store::ReadSnapshot snapshot = Store::openSnapshot(store_);
        if (snapshot.isOpen())
            for (const auto& l : layers)
                if (auto n = snapshot.countInLayer(l); n && *n > 0) alreadyThere += static_cast<std::uint64_t>(*n);
    }

    double workingRadius = Site::kRazaImplicita;
    Core::Uuid batch;
    bool cadastral = false;
    if (context) {
        if (radius) {
            workingRadius = *radius;
        } else {
            auto last = lastWorkingRadius();
            if (!last) return std::unexpected(std::move(last.error()));
            workingRadius = *last;
        }
        batch = batchId == Core::Uuid{} ? Core::Uuid::random() : batchId;
        cadastral = cadastralLabels;
    }

    // The file is read: only now may the batch it replaces go.
    if (context && replace) {
        std::uint64_t kept = 0;
        if (auto removed = removeContextBatch(batch, replace->undoName, &kept); !removed)
            return std::unexpected(std::move(removed.error()));
        if (replace->adoptedKept) *replace->adoptedKept = kept;
    }

    auto materialized = materializer_.materialize(features, 1000, cancel, context, cadastral, requestIds, workingRadius, batch);
    if (!materialized) return std::unexpected(std::move(materialized.error()));
    const MaterializeStats& stats = *materialized;
    // Nothing drawn, nothing kept from an earlier batch and no row without geometry: the run
    // brought nothing, and says so instead of answering success.
    const bool aspatialRows = !context && std::any_of(features.begin(), features.end(),
                                                      [](const auto& f) { return f.geometry.isEmpty(); });
    if (stats.created == 0 && stats.aspatialObjects == 0 && stats.unchangedFeatures == 0 && !aspatialRows)
        return Core::fail(ErrorCode::Invalid, nothingImportedMessage(chosen, features.size(), stats), kNothingImportedWhere);

    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    Site::ScrieRitmulDesenului(Site::AmestecaRitmul(storedRate, stats.created, seconds));

    ImportOutcome outcome;
    outcome.featuresRead = features.size();
    outcome.created = stats.created;
    outcome.aspatialObjects = stats.aspatialObjects;
    outcome.skipped = stats.skipped;
    outcome.failed = stats.failed;
    outcome.newFeatures = stats.newFeatures;
    outcome.updatedFeatures = stats.updatedFeatures;
    outcome.unchangedFeatures = stats.unchangedFeatures;
    outcome.failures = stats.failures;
    const std::string timestamp = SyncJournal::utcNow();

    if (context) {
        outcome.sourceId = batch.toString();
        outcome.workingRadius = workingRadius;
        Store::ContextSource row;
        row.sourceId = batch;
        row.sourcePath = source.string();
        row.importedTs = timestamp;
        row.sourceCrs = sourceCrs.empty() ? std::string(Core::Import::kStereo70) : std::string(sourceCrs);
        row.reprojected = false;
        row.mode = "reference";
        row.checksum = fileSha256Hex(source);
        row.razaM = workingRadius;
        std::vector<std::string> elementTexts;
        for (const auto& g : stats.elements) elementTexts.push_back(AcBridge::TextDinGuid(g));
        // The batch's features, its register row and its element list stand or fall together: a
        // batch the register does not list would never be removed or refreshed.
        auto written = [&]() -> Core::Status {
            if (auto begun = store_.beginBatch(); !begun) return begun;
            for (const auto& f : features) {
                if (f.geometry.isEmpty()) continue;
                if (auto up = store_.upsertContextFeature(f, batch); !up) return up;
                if (row.featureCount == 0) row.sourceLayer = f.layer;
                ++row.featureCount;
            }
            Store::SqliteDb* db = store_.connection();
            if (!db) return Core::fail(ErrorCode::State, "working store closed during the import", kWhere);
            if (auto inserted = Store::ContextSourceRepo::insert(*db, row); !inserted) return inserted;
            if (auto added = Store::ContextSourceRepo::addElements(*db, batch, elementTexts); !added) return added;
            return store_.commitBatch();
        }();
        if (!written) {
            if (store_.inBatch()) store_.rollbackBatch();
            if (auto undone = materializer_.removeContextElements(stats.elements, undoNameContextImport()); !undone)
                Log::warn("ImportService::runImport", "elementele desenate nu s-au putut sterge: " + undone.error().message);
            return std::unexpected(std::move(written.error()));
        }
        outcome.aspatialMirrored = static_cast<std::uint64_t>(row.featureCount);
    } else {
        for (const auto& f : features) {
            if (!f.geometry.isEmpty()) continue;
            if (auto up = store_.upsertFeature(f); !up) return std::unexpected(std::move(up.error()));
            ++outcome.aspatialMirrored;
        }
        if (stats.created > 0 && afterImport_) afterImport_();
    }

    if (auto opened = journal_.ensureOpen(projectId); !opened) return std::unexpected(std::move(opened.error()));
    Store::JournalRow entry;
    entry.uuid = projectId.toString();
    entry.gen = 0;
    entry.kind = "import";
    entry.author = Store::AuthorIdentity::current();
    entry.ts = timestamp;
    entry.cause = "RunImport";
    if (auto recorded = journal_.record(entry); !recorded) return std::unexpected(std::move(recorded.error()));

    outcome.report = buildReport(source.filename().string(), timestamp, outcome, stats, features, snap);
    auto& warnings = outcome.report.warnings;
    for (const auto& n : src->diagnostics()) warnings.push_back({n.code, n.count, n.message});
    if (alreadyThere > 0) warnings.push_back({"plan-avea-deja", alreadyThere, ""});
    if (!outcome.failures.empty()) {
        const auto& first = outcome.failures.front();
        const std::string sample = !first.codeText.empty()
                                       ? first.codeText + " (" + first.layer + ")"
                                       : (english() ? "an object from " : "un obiect din ") + first.layer;
        warnings.push_back({"rand-cazut", outcome.failures.size(), sample});
    }
    if (!context) {
        if (auto schema = templateSchema())
            if (auto inventory = src->scan())
                if (auto missing = missingCodeColumns(*inventory, chosen, *schema)) warnings.push_back(*missing);
    }
    if (const auto anchor = project_.georefState())
        if (const auto km = farFromPlanKm(features, *anchor); km > 0) warnings.push_back({"departe-de-plan", km, ""});

    if (!reportFolder.empty())
        if (auto wrote = Core::Import::ImportReportWriter::write(outcome.report, reportFolder); !wrote)
            return std::unexpected(std::move(wrote.error()));
    return outcome;
}

}  // namespace QV::Addon::Svc
