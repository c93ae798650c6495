#include "addon/import/ElementMaterializer.hpp"

#include <algorithm>
#include <cctype>
#include <variant>

#include "acbridge/common/GeoRef.hpp"
#include "acbridge/common/IAcHost.hpp"
#include "acbridge/common/IElementStore.hpp"
#include "core/Log.hpp"
#include "import/MapVertices.hpp"

namespace QV::Addon::Svc {

using Core::ErrorCode;
using Core::Geom::Geometry;
using Core::Geom::Kind;

namespace {

constexpr const char* kMaterialize = "ElementMaterializer::materialize";

std::string codeTextOf(const Core::Model::AttributeMap& attributes) {
    for (const auto& [name, value] : attributes) {
        if (name.size() < 3) continue;
        std::string prefix = name.substr(0, 3);
        for (auto& c : prefix) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (prefix != "cod") continue;
        if (const auto* text = std::get_if<std::string>(&value); text && !text->empty()) return *text;
        return {};
    }
    return {};
}

// One host element holds one part.
std::vector<Geometry> singleParts(const Geometry& g) {
    switch (g.kind()) {
        case Kind::MultiPolygon: {
            std::vector<Geometry> out;
            for (const auto& part : g.parts()) out.push_back(Geometry::fromRings(part));
            return out;
        }
        case Kind::MultiLineString: {
            std::vector<Geometry> out;
            for (const auto& part : g.parts())
                if (!part.empty()) out.push_back(Geometry::fromLine(part.front()));
            return out;
        }
        case Kind::MultiPoint: {
            std::vector<Geometry> out;
            for (const auto& part : g.parts())
                if (!part.empty() && !part.front().empty()) out.push_back(Geometry::fromPoint(part.front().front()));
            return out;
        }
        default: return {g};
    }
}

LayerMaterializeCounts& countsOf(MaterializeStats& stats, const std::string& layer) {
    for (auto& c : stats.perLayer)
        if (c.layer == layer) return c;
    stats.perLayer.push_back({layer, 0, 0, 0, 0});
    return stats.perLayer.back();
}

bool teamworkRefusal(ErrorCode code) {
    return code == ErrorCode::TeamworkForbidden || code == ErrorCode::TeamworkLocked || code == ErrorCode::TeamworkOffline;
}

std::optional<double> numberOf(const Core::Model::AttributeValue* v) {
    if (!v) return std::nullopt;
    if (const auto* d = std::get_if<double>(v)) return *d;
    if (const auto* i = std::get_if<std::int64_t>(v)) return static_cast<double>(*i);
    return std::nullopt;
}

}  // namespace

ElementMaterializer::ElementMaterializer(AcBridge::IElementStore& elements, AcBridge::IAcHost& host,
                                         AcBridge::IGeoRef& geoRef)
    : elements_(elements), host_(host), geoRef_(geoRef) {}

Core::Result<MaterializeStats> ElementMaterializer::materialize(const std::vector<Core::Model::Feature>& features,
                                                                std::uint64_t batchSize,
                                                                const Core::Threads::CancelToken& cancel, bool context,
                                                                bool /*cadastralLabels*/,
                                                                const std::vector<std::string>& /*requestIds*/,
                                                                double radius, const Core::Uuid& batchId) {
    if (batchSize == 0) batchSize = 1;
    MaterializeStats stats;
    const auto toModel = [this](std::pair<double, double> v) {
        const auto p = geoRef_.worldToModel({v.first, v.second});
        return std::pair<double, double>(p.x, p.y);
    };
    host_.startProgress("Import", static_cast<std::int32_t>(std::min<std::size_t>(features.size(), INT32_MAX)));
    const auto body = [&]() -> Core::Status {
        for (std::size_t i = 0; i < features.size(); ++i) {
            if (i % batchSize == 0) {
                host_.stepProgress(static_cast<std::int32_t>(std::min<std::size_t>(i, INT32_MAX)));
                if (cancel.isCancelled() || host_.progressCancelled())
                    return Core::fail(ErrorCode::Cancelled, "import cancelled", kMaterialize);
            }
            const auto& f = features[i];
            auto& counts = countsOf(stats, f.layer);
            if (f.geometry.isEmpty()) {
                ++stats.aspatialObjects;
                ++counts.aspatialObjects;
                continue;
            }
            Core::UserData identity;
            identity.featureUuid = f.uuid;
            identity.schemaLayerId = f.layer;
            identity.generation = std::max<std::uint64_t>(f.generation, 1);
            identity.contentHash = f.contentHash;
            identity.attributes = f.attributes;
            if (context) {
                identity.attributes.set(std::string(kBatchKey), batchId.toString());
                identity.attributes.set(std::string(kRadiusKey), radius);
            }
            bool createdAny = false;
            for (auto& part : singleParts(Core::Geom::mapVertices(f.geometry, toModel))) {
                AcBridge::ElementSpec spec;
                spec.schemaLayer = f.layer;
                spec.geometry = std::move(part);
                spec.attributes = f.attributes;
                spec.userData = identity;
                spec.context = context;
                auto made = elements_.create(spec);
                if (!made) {
                    if (teamworkRefusal(made.error().code)) return std::unexpected(std::move(made.error()));
                    ++stats.failed;
                    ++counts.failed;
                    stats.failures.push_back({f.layer, std::string(Geometry::kindName(f.geometry.kind())),
                                              made.error().code, made.error().message, codeTextOf(f.attributes)});
                    continue;
                }
                createdAny = true;
                stats.elements.push_back(*made);
                ++stats.created;
                ++counts.created;
                for (const auto& ring : elements_.lastDroppedRings())
                    if (ring.ring > 0) stats.holesDropped.push_back({f.layer, ring.area, ring.reason});
                if (const auto fixes = elements_.lastCreateFixCount(); fixes > 0) stats.spikeFixes.push_back({f.layer, fixes});
            }
            if (createdAny) ++stats.newFeatures;
        }
        return {};
    };
    auto done = host_.runUndoable("Import GeoPackage", body);
    host_.endProgress();
    if (!done) return std::unexpected(std::move(done.error()));
    return stats;
}

Core::Result<std::uint64_t> ElementMaterializer::removeContextElements(const std::vector<AcBridge::AcGuid>& elements,
                                                                      std::string_view undoName) {
    // Context elements are the elements on the context layers: one moved off them was adopted.
    std::set<std::string> onContextLayers;
    for (const auto& g : elements_.contextElements()) onContextLayers.insert(AcBridge::TextDinGuid(g));
    std::vector<AcBridge::AcGuid> doomed;
    std::uint64_t kept = 0;
    for (const auto& g : elements) {
        if (!elements_.exists(g)) continue;
        if (onContextLayers.contains(AcBridge::TextDinGuid(g)))
            doomed.push_back(g);
        else
            ++kept;
    }
    if (!doomed.empty()) {
        auto removed = host_.runUndoable(undoName, [&] { return elements_.remove(doomed); });
        if (!removed) return std::unexpected(std::move(removed.error()));
    }
    if (kept > 0)
        Log::warn("ElementMaterializer::removeContextElements",
                  std::to_string(kept) + " element(e) nu mai sunt context (adoptate): NU se sterg odata cu lotul");
    return kept;
}

Core::Result<ContextIndex> ElementMaterializer::contextIndex() {
    ContextIndex index;
    std::map<std::string, bool> radiusAgrees;
    for (const auto& g : elements_.contextElements()) {
        auto record = elements_.read(g);
        if (!record) return std::unexpected(std::move(record.error()));
        if (!record->userData) continue;
        const auto& identity = *record->userData;
        const std::string feature = identity.featureUuid.toString();
        index.featureOfElement[AcBridge::TextDinGuid(g)] = feature;
        const auto* lot = identity.attributes.find(kBatchKey);
        const auto* lotText = lot ? std::get_if<std::string>(lot) : nullptr;
        if (!lotText || lotText->empty()) continue;
        auto [it, fresh] = index.batches.try_emplace(*lotText);
        PlanBatch& batch = it->second;
        batch.elements.push_back(g);
        batch.featureIds.insert(feature);
        const auto radius = numberOf(identity.attributes.find(kRadiusKey));
        if (fresh) {
            batch.radius = radius;
            radiusAgrees[*lotText] = radius.has_value();
        } else if (radiusAgrees[*lotText] && batch.radius != radius) {
            radiusAgrees[*lotText] = false;
            batch.radius.reset();
        }
    }
    return index;
}

Core::Result<PlanBatches> ElementMaterializer::planBatches() {
    auto index = contextIndex();
    if (!index) return std::unexpected(std::move(index.error()));
    return std::move(index->batches);
}

}  // namespace QV::Addon::Svc
