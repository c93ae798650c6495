#include "addon/features/ReconcileService.hpp"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "acbridge/common/AcGuid.hpp"
#include "acbridge/common/IElementStore.hpp"
#include "addon/features/SyncCoordinator.hpp"
#include "core/Ceas.hpp"
#include "store/ReadSnapshot.hpp"
#include "store/WorkingStore.hpp"

namespace QV::Addon::Svc {

namespace {

constexpr const char* kContext = "ReconcileService";

struct ModelEntry {
    std::uint64_t generation = 0;
    std::array<std::uint8_t, 32> contentHash{};
    std::size_t elements = 0;
};


}  // namespace

std::vector<FeatureStateDiff> compareFeatureStates(std::span<const StoreFeatureState> store,
                                                   std::span<const ModelFeatureState> model) {
    std::unordered_map<std::string, const ModelFeatureState*> byUuid;
    byUuid.reserve(model.size());
    for (const auto& m : model) byUuid.emplace(m.uuid.toString(), &m);
    std::vector<FeatureStateDiff> out;
    for (const auto& s : store) {
        const auto it = byUuid.find(s.uuid.toString());
        if (it == byUuid.end()) continue;
        const ModelFeatureState& m = *it->second;
        if (s.contentHash != m.contentHash) out.push_back({s, FeatureDrift::Content});
        else if (s.maxLinkGeneration < 0 || static_cast<std::uint64_t>(s.maxLinkGeneration) < m.generation)
            out.push_back({s, FeatureDrift::Metadata});
    }
    return out;
}

struct ReconcileService::Comparison {
    ReconcileReport report;
    std::vector<AcBridge::AcGuid> elements;   // every own element, in the element store's order
    std::vector<std::string> orphanLinks;     // element GUID texts of links whose element is gone
};

ReconcileService::ReconcileService(AcBridge::IElementStore& elements, Store::WorkingStore& store,
                                   SyncCoordinator& sync, JournalService& journal)
    : elements_(elements), store_(store), sync_(sync), journal_(journal) {}

Core::Result<ReconcileService::Comparison> ReconcileService::runReconcile() {
    if (!store_.isOpen())
        return Core::fail(Core::ErrorCode::NotFound, "no working store open — open and sync a project first", kContext);
    const Store::ReadSnapshot snapshot = Store::openSnapshot(store_);
    if (!snapshot.isOpen()) return Core::fail(Core::ErrorCode::State, "cannot open a read snapshot", kContext);

    auto states = snapshot.featureStates();
    if (!states) return std::unexpected(std::move(states.error()));
    auto links = snapshot.links();
    if (!links) return std::unexpected(std::move(links.error()));

    Comparison c;
    ReconcileReport& r = c.report;
    c.elements = elements_.ownElements();
    r.checked = states->size();

    const SyncCoordinator::TypeResolver zoneTypes = sync_.zoneTypeResolver();
    const SyncCoordinator::TypeResolver subzoneTypes = sync_.subzoneTypeResolver();

    std::unordered_map<std::string, ModelEntry> modelMap;
    // Elements that are still there in some form (listed and read, with or without identity, or
    // unreadable): a link to one of them is never an orphan. The re-queue deals with the rest.
    std::unordered_set<std::string> notGone;
    for (const auto& guid : c.elements) {
        SyncElement element;
        if (auto read = sync_.readElementForSync(guid, zoneTypes, element, subzoneTypes); !read) {
            ++r.readErrors;
            notGone.insert(AcBridge::TextDinGuid(guid));
            continue;
        }
        if (!element.present) continue;
        notGone.insert(AcBridge::TextDinGuid(guid));
        if (element.identity && element.identity->featureUuid != Core::Uuid{}) {
            ModelEntry& m = modelMap[element.identity->featureUuid.toString()];
            m.generation = std::max(m.generation, element.identity->generation);
            m.contentHash = element.contentHash;
            ++m.elements;
        } else {
            ++r.unadopted;
            const auto kind = element.geometry.kind();
            if (kind != Core::Geom::Kind::Point && kind != Core::Geom::Kind::MultiPoint) ++r.unadoptedShapes;
        }
    }

    std::unordered_set<std::string> storeSet;
    std::vector<StoreFeatureState> storeList;
    std::vector<ModelFeatureState> modelList;
    for (const auto& state : *states) {
        storeSet.insert(state.featureUuid);
        auto uuid = Core::Uuid::parse(state.featureUuid);
        if (!uuid) {
            ++r.readErrors;
            continue;
        }
        storeList.push_back({*uuid, state.generation, state.maxElementGeneration, state.contentHash});
        const auto it = modelMap.find(state.featureUuid);
        if (it == modelMap.end()) continue;
        if (it->second.elements > 1) ++r.multiPartSkipped;
        else modelList.push_back({*uuid, it->second.generation, it->second.contentHash});
    }

    for (const auto& diff : compareFeatureStates(storeList, modelList)) {
        if (diff.kind == FeatureDrift::Content) ++r.mismatched;
        else ++r.metadataStale;
    }

    std::unordered_set<std::string> orphanSet;
    for (const auto& link : *links) {
        if (modelMap.contains(link.featureUuid)) continue;
        if (notGone.contains(link.acGuid)) continue;
        orphanSet.insert(link.featureUuid);
        c.orphanLinks.push_back(link.acGuid);
    }
    r.orphanedRows = orphanSet.size();

    for (const auto& [uuid, entry] : modelMap)
        if (!storeSet.contains(uuid)) ++r.unsynced;
    return c;
}

Core::Result<ReconcileReport> ReconcileService::audit() {
    auto c = runReconcile();
    if (!c) return std::unexpected(std::move(c.error()));
    return c->report;
}

Core::Result<ReconcileReport> ReconcileService::reconcile() {
    auto c = runReconcile();
    if (!c) return std::unexpected(std::move(c.error()));
    ReconcileReport& r = c->report;
    // A second in the past, so that the quiet period never holds the forced flush back.
    const std::int64_t at = Ceas::SteadyNanos() - 1'000'000'000;
    for (const auto& guid : c->elements) {
        AcBridge::ElementEvent event;
        event.guid = guid;
        event.cause = AcBridge::ElementEventCause::Changed;
        event.time = at;
        event.own = false;
        sync_.onElementEvent(event);
        ++r.requeued;
    }
    for (const auto& text : c->orphanLinks) {
        const auto guid = AcBridge::GuidDinText(text);
        if (!guid) {
            ++r.readErrors;
            continue;
        }
        AcBridge::ElementEvent event;
        event.guid = *guid;
        event.cause = AcBridge::ElementEventCause::Deleted;
        event.time = at;
        event.own = false;
        sync_.onElementEvent(event);
        ++r.orphanQueued;
    }
    sync_.setForceFlush();
    if (auto flushed = sync_.flushNow(); !flushed) return std::unexpected(std::move(flushed.error()));
    return r;
}

Core::Result<std::size_t> ReconcileService::unadoptedShapes() {
    std::size_t count = 0;
    for (const auto& guid : elements_.ownShapes()) {
        auto identity = elements_.userData(guid);
        if (identity) {
            if (identity->featureUuid == Core::Uuid{}) ++count;
        } else if (identity.error().code == Core::ErrorCode::NotFound) {
            ++count;
        }
    }
    return count;
}

}  // namespace QV::Addon::Svc
