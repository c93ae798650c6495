// Context batches: found by file, removed, refreshed, listed, and what they brought into the plan;
// the plan's side of them and the working radius.

#include "addon/import/ImportService.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <system_error>

#include <nlohmann/json.hpp>

#include "acbridge/common/AcGuid.hpp"
#include "addon/svc/ProjectService.hpp"
#include "core/Log.hpp"
#include "site/SiteContext.hpp"
#include "store/WorkingStore.hpp"

namespace QV::Addon::Svc {

using Core::ErrorCode;
using nlohmann::json;

namespace {

constexpr std::uintmax_t kMaxContextFile = 64ull * 1024 * 1024;
constexpr std::size_t kMaxShapes = 20000;


}  // namespace

Core::Result<std::optional<std::vector<Store::ContextSource>>> ImportService::openRegister(bool requireProjectObject) {
    if (requireProjectObject && !project_.hasProjectObject()) return std::optional<std::vector<Store::ContextSource>>{};
    auto guid = project_.projectGuid();
    if (!guid) return std::unexpected(std::move(guid.error()));
    if (auto opened = ensureStoreOpen(*guid); !opened) return std::unexpected(std::move(opened.error()));
    Store::SqliteDb* db = store_.connection();
    if (!db) return std::unexpected(error(ErrorCode::State, "working store not open"));
    auto rows = Store::ContextSourceRepo::list(*db);
    if (!rows) return std::unexpected(std::move(rows.error()));
    return std::optional<std::vector<Store::ContextSource>>(std::move(*rows));
}

PlanBatches ImportService::loturiDinPlan() {
    auto batches = materializer_.planBatches();
    if (batches) return std::move(*batches);
    Log::warn("ImportService::loturiDinPlan", "planul nu s-a putut citi, raspunde registrul: " + batches.error().message);
    return {};
}

std::optional<double> ImportService::batchRadius(const Store::ContextSource& row, const PlanBatches& batches) {
    if (auto it = batches.find(row.sourceId.toString()); it != batches.end() && it->second.radius) return it->second.radius;
    return row.razaM;
}

Core::Result<double> ImportService::lastWorkingRadius() {
    if (!project_.hasProjectObject()) return Site::kRazaImplicita;
    auto rows = openRegister(false);
    if (!rows) return std::unexpected(std::move(rows.error()));
    const PlanBatches batches = loturiDinPlan();
    std::vector<std::optional<double>> radii;
    for (const auto& row : **rows) radii.push_back(batchRadius(row, batches));
    return Site::UltimulRitm(radii);
}

Core::Result<std::optional<Core::Uuid>> ImportService::findContextBatch(const std::filesystem::path& path) {
    auto rows = openRegister(true);
    if (!rows) return std::unexpected(std::move(rows.error()));
    if (!*rows) return std::optional<Core::Uuid>{};
    const std::string text = path.string();
    const std::string name = path.filename().string();
    const bool byName = name.size() >= 8 && name.rfind("context-", 0) == 0;
    for (const auto& row : **rows)
        if (row.sourcePath == text || (byName && std::filesystem::path(row.sourcePath).filename().string() == name))
            return std::optional<Core::Uuid>(row.sourceId);
    return std::optional<Core::Uuid>{};
}

Core::Status ImportService::removeContextBatch(const Core::Uuid& batch, std::string_view undoName, std::uint64_t* keptAdopted) {
    Store::SqliteDb* db = store_.connection();
    if (!db) return std::unexpected(error(ErrorCode::State, "working store not open"));
    auto texts = Store::ContextSourceRepo::elementsOf(*db, batch);
    if (!texts) return std::unexpected(std::move(texts.error()));
    std::vector<AcBridge::AcGuid> doomed;
    std::set<std::string> seen;
    for (const auto& t : *texts) {
        if (auto g = AcBridge::GuidDinText(t)) {
            doomed.push_back(*g);
            seen.insert(t);
        }
    }
    const PlanBatches batches = loturiDinPlan();
    if (auto it = batches.find(batch.toString()); it != batches.end())
        for (const auto& g : it->second.elements)
            if (seen.insert(AcBridge::TextDinGuid(g)).second) doomed.push_back(g);
    auto kept = materializer_.removeContextElements(doomed, undoName);
    if (!kept) return std::unexpected(std::move(kept.error()));
    if (keptAdopted) *keptAdopted = *kept;
    return Store::ContextSourceRepo::remove(*db, batch);
}

Core::Result<ImportOutcome> ImportService::refreshContextBatch(const Core::Uuid& batch, const Core::Threads::CancelToken& cancel,
                                                               bool cadastralLabels, std::optional<double> radius) {
    if (radius && !Site::MarjaValida(*radius))
        return std::unexpected(error(ErrorCode::Parse, "raza de lucru trebuie sa fie intre 0 si " +
                                                           std::to_string(static_cast<int>(Site::kRazaMaxima)) + " m"));
    auto rows = openRegister(false);
    if (!rows) return std::unexpected(std::move(rows.error()));
    const auto row = std::find_if((*rows)->begin(), (*rows)->end(), [&](const auto& r) { return r.sourceId == batch; });
    if (row == (*rows)->end()) return std::unexpected(error(ErrorCode::NotFound, "context batch not found: " + batch.toString()));
    const double used = radius ? *radius : batchRadius(*row, loturiDinPlan()).value_or(Site::kRazaImplicita);
    std::uint64_t kept = 0;
    auto outcome = runImport(std::filesystem::path(row->sourcePath), {}, cancel, {}, row->sourceCrs, true, batch,
                             cadastralLabels, used, ReplaceBatch{undoNameRefresh(), &kept});
    if (!outcome) return outcome;
    outcome->adoptedKept = kept;
    return outcome;
}

Core::Result<std::uint64_t> ImportService::countBroughtFeatures(const Store::ContextSource& row, const ContextIndex& index) {
    std::set<std::string> ids;
    if (auto it = index.batches.find(row.sourceId.toString()); it != index.batches.end()) ids = it->second.featureIds;
    Store::SqliteDb* db = store_.connection();
    if (!db) return std::unexpected(error(ErrorCode::State, "working store not open"));
    auto texts = Store::ContextSourceRepo::elementsOf(*db, row.sourceId);
    if (!texts) return std::unexpected(std::move(texts.error()));
    for (const auto& t : *texts) {
        if (!AcBridge::GuidDinText(t).has_value()) continue;
        if (auto it = index.featureOfElement.find(t); it != index.featureOfElement.end()) ids.insert(it->second);
    }
    return ids.size();
}

Core::Result<std::vector<ContextBatchInfo>> ImportService::listContextBatches() {
    auto rows = openRegister(true);
    if (!rows) return std::unexpected(std::move(rows.error()));
    std::vector<ContextBatchInfo> out;
    if (!*rows) return out;
    auto index = materializer_.contextIndex();
    if (!index)
        Log::warn("ImportService::listContextBatches", "planul nu s-a putut citi, raspunde registrul: " + index.error().message);
    const ContextIndex empty;
    const ContextIndex& used = index ? *index : empty;
    for (const auto& row : **rows) {
        ContextBatchInfo info;
        info.id = row.sourceId.toString();
        info.path = row.sourcePath;
        info.layer = row.sourceLayer;
        info.importedTs = row.importedTs;
        info.featureCount = row.featureCount;
        info.crs = row.sourceCrs;
        info.radius = batchRadius(row, used.batches);
        if (index) {
            auto n = countBroughtFeatures(row, used);
            if (!n) return std::unexpected(std::move(n.error()));
            info.inPlan = *n;
        }
        if (!row.checksum.empty()) {
            const std::string now = fileSha256Hex(row.sourcePath);
            info.fileState = now.empty() ? 0 : (now == row.checksum ? 1 : 2);
        }
        out.push_back(std::move(info));
    }
    return out;
}

Core::Result<BroughtFeatures> ImportService::listBroughtFeatureIds(int mode) {
    BroughtFeatures out;
    auto rows = openRegister(true);
    if (!rows) return std::unexpected(std::move(rows.error()));
    if (!*rows) return out;
    std::optional<ContextIndex> index;
    if (mode == 1) {
        if (auto read = materializer_.contextIndex())
            index = std::move(*read);
        else
            Log::warn("ImportService::listBroughtFeatureIds",
                      "planul nu s-a putut citi, harta ramane pe registru: " + read.error().message);
    }
    json shapes = json::array();
    for (const auto& row : **rows) {
        if (index) {
            auto n = countBroughtFeatures(row, *index);
            if (!n) return std::unexpected(std::move(n.error()));
            if (*n == 0) continue;
        }
        std::error_code ec;
        const auto size = std::filesystem::file_size(row.sourcePath, ec);
        std::ifstream in(row.sourcePath, std::ios::binary);
        if (ec || size > kMaxContextFile || !in) {
            out.complete = false;
            continue;
        }
        const json doc = json::parse(in, nullptr, false);
        if (doc.is_discarded() || !doc.is_object() || !doc.contains("features") || !doc["features"].is_array()) {
            out.complete = false;
            continue;
        }
        for (const auto& f : doc["features"]) {
            if (!f.is_object() || !f.contains("properties") || !f["properties"].is_object()) continue;
            const json& properties = f["properties"];
            std::string id;
            if (auto it = properties.find("id"); it != properties.end() && it->is_string()) id = it->get<std::string>();
            if (!id.empty()) out.ids.push_back(id);
            const auto box = Site::CutiaTrasaturii(f);
            if (!box) continue;
            if (!out.box) {
                out.box = box;
            } else {
                out.box->minX = std::min(out.box->minX, box->minX);
                out.box->minY = std::min(out.box->minY, box->minY);
                out.box->maxX = std::max(out.box->maxX, box->maxX);
                out.box->maxY = std::max(out.box->maxY, box->maxY);
            }
            if (!out.shapesComplete) continue;
            if (shapes.size() >= kMaxShapes) {
                shapes = json::array();
                out.shapesComplete = false;
                continue;
            }
            json reduced = json::object();
            if (!id.empty()) reduced["id"] = id;
            if (auto layer = properties.find("layer"); layer != properties.end() && layer->is_string()) reduced["layer"] = *layer;
            shapes.push_back({{"type", "Feature"}, {"geometry", f["geometry"]}, {"properties", std::move(reduced)}});
        }
    }
    std::sort(out.ids.begin(), out.ids.end());
    out.ids.erase(std::unique(out.ids.begin(), out.ids.end()), out.ids.end());
    out.shapes = json{{"type", "FeatureCollection"}, {"features", std::move(shapes)}}.dump();
    return out;
}

}  // namespace QV::Addon::Svc
