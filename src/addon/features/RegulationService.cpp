#include "addon/features/RegulationService.hpp"

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include <nlohmann/json.hpp>

#include "acbridge/common/AddOnObjectStore.hpp"
#include "core/AttrsJson.hpp"
#include "core/Geometry.hpp"
#include "core/Log.hpp"
#include "store/Feature.hpp"
#include "store/FeatureHash.hpp"
#include "store/ReadSnapshot.hpp"
#include "store/WorkingStore.hpp"

namespace QV::Addon::Svc {

namespace {

constexpr const char* kEmptyCod = "regulation row requires a non-empty cod";

// A row's feature has no geometry: an empty Polygon, as every reader of the layer expects.
Core::Geom::Geometry emptyPolygon() { return Core::Geom::Geometry(Core::Geom::Kind::Polygon, {}); }

std::string_view layerOf(const Store::RegulationRow& row) {
    return row.detailed ? RegulationService::kRludLayer : RegulationService::kRluLayer;
}

Store::FeatureHash::Hash rowHash(const Store::RegulationRow& row) {
    return Store::FeatureHash::compute(emptyPolygon(), row.attrs, layerOf(row));
}

std::vector<std::string> objectNames(const std::vector<Store::RegulationRow>& rows) {
    std::vector<std::string> names;
    names.reserve(rows.size());
    for (const auto& r : rows) names.push_back(Store::RegulationRow::objectId(r));
    return names;
}

}  // namespace

RegulationService::RegulationService(AcBridge::IAddOnObjectStore& objects, JournalService& journal,
                                     Store::WorkingStore& store)
    : objects_(objects), journal_(journal), store_(store) {}

Core::Result<RanduriCitite> RegulationService::readRows(std::string_view prefix) {
    auto listed = objects_.listByPrefix(prefix);
    if (!listed) return std::unexpected(std::move(listed.error()));
    RanduriCitite out;
    out.randuri.reserve(listed->size());
    for (const auto& entry : *listed) {
        auto decoded = Row::fromCbor(entry.contents);
        if (decoded) {
            out.randuri.push_back(std::move(*decoded));
            continue;
        }
        Log::warn("RegulationService", "skipped the regulation object \"" + entry.name +
                                           "\", which does not decode: " + decoded.error().message);
        out.sarite.push_back({entry.name, decoded.error().message});
    }
    return out;
}

Core::Result<std::vector<RegulationService::Row>> RegulationService::rowsWithPrefix(std::string_view prefix) {
    auto read = readRows(prefix);
    if (!read) return std::unexpected(std::move(read.error()));
    return std::move(read->randuri);
}

Core::Result<std::vector<RegulationService::Row>> RegulationService::rluRows() { return rowsWithPrefix(kRluPrefix); }

Core::Result<std::vector<RegulationService::Row>> RegulationService::rludRows() { return rowsWithPrefix(kRludPrefix); }

Core::Result<RegulationService::Row> RegulationService::row(std::string_view cod) {
    auto rows = rluRows();
    if (!rows) return std::unexpected(std::move(rows.error()));
    for (auto& r : *rows)
        if (r.cod == cod) return std::move(r);
    return Core::fail(Core::ErrorCode::NotFound, "no RLU row for the given cod", "RegulationService::row");
}

Core::Status RegulationService::upsertRow(const Row& r) {
    if (r.cod.empty()) return Core::fail(Core::ErrorCode::State, kEmptyCod, "RegulationService::upsertRow");
    const std::vector<std::uint8_t> bytes = Row::toCbor(r);
    return objects_.write(Row::objectId(r), bytes);
}

Core::Status RegulationService::removeRow(const Row& r) {
    if (r.cod.empty()) return Core::fail(Core::ErrorCode::State, kEmptyCod, "RegulationService::removeRow");
    if (auto removed = objects_.remove(Row::objectId(r)); !removed) return removed;
    if (!store_.isOpen()) return {};
    auto marked = store_.markOrphaned(r.featureUuid);
    if (marked) notify();
    return marked;
}

Core::Status RegulationService::mirrorRowToStore(const Row& r) {
    if (!store_.isOpen()) return {};
    std::uint64_t generation = 1;
    if (auto current = store_.generationOf(r.featureUuid); current && current->has_value())
        generation = static_cast<std::uint64_t>(**current) + 1;
    Core::Model::Feature feature(r.featureUuid, std::string(layerOf(r)), emptyPolygon(), r.attrs, generation,
                                 rowHash(r));
    auto written = store_.upsertFeature(feature);
    if (written) notify();
    return written;
}

Core::Status RegulationService::reserveRows(const std::vector<Row>& rows) {
    const auto names = objectNames(rows);
    return objects_.reserve(names);
}

Core::Status RegulationService::releaseRows(const std::vector<Row>& rows) {
    const auto names = objectNames(rows);
    return objects_.release(names);
}

Core::Result<RefacereRegulament> RegulationService::remirrorAll() {
    constexpr const char* kWhere = "RegulationService::remirrorAll";
    if (!store_.isOpen()) return Core::fail(Core::ErrorCode::NotFound, "no working store open", kWhere);
    auto rlu = readRows(kRluPrefix);
    if (!rlu) return std::unexpected(std::move(rlu.error()));
    auto rlud = readRows(kRludPrefix);
    if (!rlud) return std::unexpected(std::move(rlud.error()));
    const bool skippedAny = !rlu->sarite.empty() || !rlud->sarite.empty();

    std::unordered_map<std::string, Store::FeatureHash::Hash> stored;
    {
        Store::ReadSnapshot snapshot = Store::openSnapshot(store_);
        if (!snapshot.isOpen()) return Core::fail(Core::ErrorCode::NotFound, "cannot open a read snapshot", kWhere);
        for (std::string_view layer : {kRluLayer, kRludLayer}) {
            auto features = snapshot.authoredFeatures(layer);
            if (!features) return std::unexpected(std::move(features.error()));
            for (auto& f : *features) stored.emplace(std::move(f.featureUuid), f.contentHash);
        }
    }

    RefacereRegulament counts;
    std::unordered_set<std::string> seen;
    for (const auto* rows : {&rlu->randuri, &rlud->randuri}) {
        for (const auto& r : *rows) {
            std::string key = r.featureUuid.toString();
            seen.insert(key);
            const auto found = stored.find(key);
            if (found != stored.end() && found->second == rowHash(r)) {
                ++counts.neschimbate;
                continue;
            }
            if (auto mirrored = mirrorRowToStore(r); !mirrored) return std::unexpected(std::move(mirrored.error()));
            if (found == stored.end())
                ++counts.inserate;
            else
                ++counts.actualizate;
        }
    }
    // A skipped object may be the row of any unseen feature: orphaning none keeps its mirror.
    if (skippedAny) return counts;
    for (const auto& [key, hash] : stored) {
        if (seen.contains(key)) continue;
        auto uuid = Core::Uuid::parse(key);
        if (!uuid) continue;
        if (auto marked = store_.markOrphaned(*uuid); !marked) return std::unexpected(std::move(marked.error()));
        notify();
        ++counts.orfane;
    }
    return counts;
}

Core::Result<RefacereRegulament> RegulationService::remirrorAllQuiet() {
    quiet_ = true;
    changedWhileQuiet_ = false;
    auto result = remirrorAll();
    quiet_ = false;
    if (changedWhileQuiet_ && onChanged) onChanged();
    return result;
}

nlohmann::json RegulationService::rowsJson(const std::vector<Row>& rows) {
    nlohmann::json out = nlohmann::json::array();
    for (const auto& r : rows) {
        nlohmann::json attrs = nlohmann::json::parse(Core::Model::attrsToJson(r.attrs), nullptr, false);
        if (attrs.is_discarded()) attrs = nlohmann::json::object();
        out.push_back({{"attrs", std::move(attrs)},
                       {"cod", r.cod},
                       {"cut", r.cut},
                       {"detailed", r.detailed},
                       {"pot", r.pot}});
    }
    return out;
}

void RegulationService::notify() {
    if (quiet_)
        changedWhileQuiet_ = true;
    else if (onChanged)
        onChanged();
}

}  // namespace QV::Addon::Svc
