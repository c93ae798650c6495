// Data derived from several features after a flush: code relations, plan areas, spatial
// membership (on the worker pool), the live area roll-up, the world-coordinate refresh and the
// type resolvers.

#include <exception>
#include <utility>

#include <nlohmann/json.hpp>

#include "acbridge/common/IElementStore.hpp"
#include "acbridge/common/MainThreadExecutor.hpp"
#include "addon/features/detail/SyncCounters.hpp"
#include "addon/svc/ProjectService.hpp"
#include "core/Ceas.hpp"
#include "import/GpkgGeometryBlob.hpp"
#include "import/WkbReader.hpp"
#include "store/DerivedRelations.hpp"
#include "store/ReadSnapshot.hpp"
#include "store/StoreFeatureCursor.hpp"
#include "store/WorkerPool.hpp"
#include "store/WorkingStore.hpp"

namespace QV::Addon::Svc {

namespace {

constexpr std::string_view kCodeLayers[] = {"ZFPropusa", "ZonaReglementareSuplimentara", "RegulamentLocalUrbanism",
                                            "RegulamentLocalUrbanismDetaliat"};
constexpr std::string_view kCandidateLayers[] = {"ZFExistenta",    "ZFPropusa",      "ZonaReglementareSuplimentara",
                                                 "ReteleTehnicoEdilitare", "CaiComunicatie",
                                                 "ReglementariUrbanisticePunct"};
constexpr std::string_view kOutlineLayers[] = {"PlanSpatial"};
constexpr std::string_view kLimitLayers[] = {"LimitaIntravilanExistenta", "LimitaIntravilanPropusa"};

template <std::size_t N>
bool contains(const std::string_view (&layers)[N], std::string_view layer) {
    for (auto l : layers)
        if (l == layer) return true;
    return false;
}

bool isSpatialLayer(std::string_view layer) {
    return contains(kCandidateLayers, layer) || contains(kOutlineLayers, layer) || contains(kLimitLayers, layer);
}

// Walks a vector of features held in memory.
class VectorFeatureCursor final : public Core::Model::IFeatureCursor {
public:
    explicit VectorFeatureCursor(std::vector<Core::Model::Feature> features) : features_(std::move(features)) {}
    std::optional<Core::Model::Feature> next() override {
        if (position_ >= features_.size()) return std::nullopt;
        return features_[position_++];
    }

private:
    std::vector<Core::Model::Feature> features_;
    std::size_t position_ = 0;
};

// The geometries of the layers' active features; false when a layer cannot be read. Rows whose
// UUID, blob or WKB does not parse are skipped.
template <std::size_t N>
bool readGeometries(const Store::ReadSnapshot& snapshot, const std::string_view (&layers)[N],
                    std::vector<Store::DerivedRelations::GeometryRow>& out) {
    for (auto layer : layers) {
        auto rows = snapshot.featuresOfLayer(layer);
        if (!rows) return false;
        for (const auto& row : *rows) {
            auto uuid = Core::Uuid::parse(row.featureUuid);
            if (!uuid) continue;
            auto blob = Core::Import::parseGpkgGeometryBlob(row.geometry);
            if (!blob) continue;
            auto geometry = Core::Import::parseWkb(blob->wkb);
            if (!geometry) continue;
            out.push_back({*uuid, std::move(*geometry)});
        }
    }
    return true;
}

}  // namespace

void SyncCoordinator::recomputeRelations(const std::set<std::string, std::less<>>& touchedLayers,
                                         bool relationsDirty) {
    bool codes = relationsDirty;
    bool spatial = relationsDirty;
    for (const auto& layer : touchedLayers) {
        codes = codes || contains(kCodeLayers, layer);
        spatial = spatial || isSpatialLayer(layer);
    }
    if (codes) {
        const Store::ReadSnapshot snapshot = Store::openSnapshot(store_);
        if (snapshot.isOpen()) {
            std::vector<Store::DerivedRelations::CodeRow> rows[4];
            bool failed = false;
            for (std::size_t i = 0; i < 4 && !failed; ++i) {
                auto read = snapshot.attributesOfLayer(kCodeLayers[i]);
                if (!read) {
                    failed = true;
                    break;
                }
                for (const auto& row : *read)
                    if (auto uuid = Core::Uuid::parse(row.featureUuid)) rows[i].push_back({*uuid, row.attributes});
            }
            if (failed) {
                ++counters_->storeWriteErrors;
            } else {
                Store::DerivedRelations::CodeInputs inputs{std::move(rows[0]), std::move(rows[1]), std::move(rows[2]),
                                                           std::move(rows[3])};
                const auto relations = Store::DerivedRelations::codeJoins(inputs);
                if (!store_.recomputeDerivedRelations({"rlu_of_zone", "rlud_of_subzone", "zrs_detail"}, relations))
                    ++counters_->storeWriteErrors;
            }
        }
    }
    if (spatial) kickSpatialRecompute();
}

void SyncCoordinator::recomputePlanAreas() {
    if (!store_.isOpen()) return;
    const Store::ReadSnapshot snapshot = Store::openSnapshot(store_);
    if (!snapshot.isOpen()) return;
    auto cursor = Store::MultiLayerFeatureCursor::open(snapshot, {"PlanSpatial", "LimitaIntravilanPropusa"});
    if (!cursor) {
        ++counters_->storeWriteErrors;
        return;
    }
    std::vector<Core::Model::Feature> outlines;
    std::vector<Core::Model::Feature> all;
    bool hasLimit = false;
    while (auto feature = cursor->next()) {
        if (feature->layer == "PlanSpatial") outlines.push_back(*feature);
        else hasLimit = true;
        all.push_back(std::move(*feature));
    }
    if (outlines.empty()) return;
    VectorFeatureCursor allCursor(std::move(all));
    const Calc::ContainerAreas areas = Calc::containerAreas(allCursor);
    std::optional<double> adminArea;
    if (auto anchor = project_.uatAnchor(); anchor && *anchor && !(*anchor)->geometry.isEmpty())
        adminArea = Calc::areaHectares((*anchor)->geometry);
    std::map<std::string, std::string> elementOf;
    if (auto links = snapshot.links())
        for (const auto& link : *links) elementOf.emplace(link.featureUuid, link.acGuid);

    for (const auto& outline : outlines) {
        Calc::FieldValues values = Calc::computeFields(calc_, outline);
        if (hasLimit) values["ArieINT"] = areas.intravilanHectares;
        if (adminArea) values["ArieADM"] = *adminArea;
        const std::string uuid = outline.uuid.toString();
        if (!store_.writeCalc(uuid, Calc::toJson(values))) {
            ++counters_->storeWriteErrors;
            continue;
        }
        if (auto it = elementOf.find(uuid); it != elementOf.end()) calcCache_[it->second] = std::move(values);
    }
}

void SyncCoordinator::kickSpatialRecompute() {
    if (stopping_.load()) return;
    if (spatialRunning_) {
        spatialRerun_ = true;
        return;
    }
    auto snapshot = std::make_shared<Store::ReadSnapshot>(Store::openSnapshot(store_));
    if (!snapshot->isOpen()) return;
    spatialRunning_ = true;
    {
        std::lock_guard lock(backgroundMutex_);
        ++backgroundJobs_;
    }
    // Ends the job's count however the task ends, also when the pool drops it unrun.
    struct JobEnd {
        explicit JobEnd(SyncCoordinator* s) : self(s) {}
        JobEnd(const JobEnd&) = delete;
        JobEnd& operator=(const JobEnd&) = delete;
        SyncCoordinator* self;
        ~JobEnd() {
            // Notified under the lock: the destructor cannot finish between the two.
            std::lock_guard lock(self->backgroundMutex_);
            --self->backgroundJobs_;
            self->backgroundDone_.notify_all();
        }
    };
    auto end = std::make_shared<JobEnd>(this);
    std::weak_ptr<int> alive = lifetime_;
    pool_.submit([this, alive, snapshot, end](Core::Threads::WorkerContext&) mutable {
        recomputeSpatialOnWorker(snapshot, alive);
        snapshot.reset();
        end.reset();
    });
}

void SyncCoordinator::recomputeSpatialOnWorker(const std::shared_ptr<Store::ReadSnapshot>& snapshot,
                                               const std::weak_ptr<int>& alive) {
    std::optional<std::vector<Store::Relation>> relations;
    try {
        if (!stopping_.load() && snapshot && snapshot->isOpen()) {
            Store::DerivedRelations::SpatialInputs inputs;
            if (readGeometries(*snapshot, kCandidateLayers, inputs.candidates) &&
                readGeometries(*snapshot, kOutlineLayers, inputs.planOutlines) &&
                readGeometries(*snapshot, kLimitLayers, inputs.intravilanLimits))
                relations = Store::DerivedRelations::spatialRelations(inputs);
        } else if (stopping_.load()) {
            return;
        }
    } catch (...) {
        relations.reset();
    }
    // Nothing (a failed read or computation) keeps the stored membership as it is.
    try {
        mainThread_.post([this, alive, relations = std::move(relations)] {
            if (!alive.lock()) return;
            if (relations) {
                applySpatialFlags(*relations);
            } else {
                ++counters_->storeWriteErrors;
                endSpatialRun();
            }
        });
    } catch (...) {
    }
}

void SyncCoordinator::applySpatialFlags(const std::vector<Store::Relation>& relations) {
    if (!store_.recomputeDerivedRelations({"within_plan", "within_intravilan"}, relations))
        ++counters_->storeWriteErrors;
    endSpatialRun();
}

void SyncCoordinator::endSpatialRun() {
    spatialRunning_ = false;
    if (spatialRerun_ && !stopping_.load()) {
        spatialRerun_ = false;
        kickSpatialRecompute();
    }
}

Calc::ContainerAreas SyncCoordinator::liveCalculation() {
    std::vector<Core::Model::Feature> features;
    for (const auto& guid : elements_.ownElements()) {
        auto record = elements_.read(guid);
        if (!record) continue;
        const Core::Uuid uuid = record->userData ? record->userData->featureUuid : Core::Uuid{};
        features.emplace_back(uuid, std::move(record->layer), std::move(record->geometry),
                              std::move(record->attributes), 0, std::array<std::uint8_t, 32>{});
    }
    VectorFeatureCursor cursor(std::move(features));
    return Calc::containerAreas(cursor);
}

Core::Status SyncCoordinator::refreshWorldCoordinates() {
    constexpr const char* kWhere = "SyncCoordinator::refreshWorldCoordinates";
    if (flushing_.load())
        return Core::fail(Core::ErrorCode::Conflict, "coordinate refresh requested during a sync flush", kWhere);
    const auto own = elements_.ownElements();
    const Stats before = stats();
    const std::int64_t now = Ceas::SteadyNanos();
    for (const auto& guid : own) mark(AcBridge::TextDinGuid(guid), JournalKind::kDirty, now);
    forceFlush_.store(true);
    (void)flushNow();
    const Stats after = stats();
    if (after.readErrors > before.readErrors || after.storeWriteErrors > before.storeWriteErrors)
        return Core::fail(Core::ErrorCode::Io, "some element geometries could not be refreshed after anchoring", kWhere);
    return {};
}

SyncCoordinator::TypeResolver SyncCoordinator::subzoneTypeResolver() {
    const Store::ReadSnapshot snapshot = Store::openSnapshot(store_);
    if (!snapshot.isOpen()) return {};
    auto rows = snapshot.attributesOfLayer("RegulamentLocalUrbanismDetaliat");
    if (!rows) return {};
    auto types = std::make_shared<std::map<std::string, std::string, std::less<>>>();
    for (const auto& row : *rows) {
        if (!row.attributes) continue;
        const std::string code = Store::DerivedRelations::codeOf(*row.attributes, "Cod_SZF_ZRS_D");
        const std::string type = Store::DerivedRelations::codeOf(*row.attributes, "Tip_SZF_ZRS_D");
        if (code.empty() || type.empty()) continue;
        types->emplace(code, type);
    }
    return [types](std::string_view code) -> std::optional<std::string> {
        if (auto it = types->find(code); it != types->end()) return it->second;
        return std::nullopt;
    };
}

SyncCoordinator::TypeResolver SyncCoordinator::zoneTypeResolver() { return validation_.zoneTypeResolver(); }

}  // namespace QV::Addon::Svc
