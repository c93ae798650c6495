// Rules 33, 34 and 35: features within their container layers, layers covering the plan's area,
// and features that overlap once each is shrunk inward a little.

#include <geos_c.h>  // prototypes of the prepared predicate; calls go through the run-time table

#include "rules/exec/Executors.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <set>

#include "core/Uuid.hpp"
#include "core/geos/GeosContext.hpp"
#include "core/geos/detail/GeosApi.hpp"
#include "rules/exec/DataValues.hpp"
#include "rules/exec/GeometrySupport.hpp"
#include "zoning/EnvelopeIndex.hpp"

namespace QV::Rules::Exec::Data {

ExecResult GeomsInPlanExec::execute(const RuleRecord& rule, RunContext& context) const {
    std::vector<std::string> containers = splitCommaList(ruleValueText(rule.valoare_regula));
    std::vector<std::string> checked{rule.formula_regula};
    if (context.isKitLine()) std::swap(containers, checked);

    std::string names;
    std::vector<Core::GeosGeometry> parts;
    for (const auto& layer : containers) {
        appendSeparated(names, layer, ",");
        const auto& rows = context.featuresOfLayer(layer);
        if (!rows) return errorOutcome("store read failed (" + layer + "): " + rows.error().message);
        for (const auto& row : *rows) {
            if (!row.hasGeometry) continue;
            auto g = decodeFeatureGeometry(row.geometry, context.geos());
            if (!g) return errorOutcome("decode failed for " + row.featureUuid + ": " + g.error().message);
            parts.push_back(std::move(*g));
        }
    }
    if (parts.empty()) return failOutcome("empty or missing container layer(s): " + names);
    auto united = Core::GeosGeometry::unionAll(context.geos(), parts);
    if (!united) return errorOutcome("container union failed: " + united.error().message);
    auto widened = united->bufferDefault(10);
    if (!widened) return errorOutcome("container buffer failed: " + widened.error().message);
    // Each feature is tested against the widened union prepared once: "the container contains the
    // feature" is "the feature lies within the container", answered without a full relate.
    const Core::Geos::Api* api = context.geos().api();
    GEOSContextHandle_t handle = context.geos().handle();
    const std::unique_ptr<const GEOSPreparedGeometry, std::function<void(const GEOSPreparedGeometry*)>> container(
        api->GEOSPrepare_r(handle, widened->raw()),
        [api, handle](const GEOSPreparedGeometry* p) { api->GEOSPreparedGeom_destroy_r(handle, p); });
    if (!container) return errorOutcome("container buffer failed: " + context.geos().lastError());

    std::size_t count = 0;
    std::string items;
    FeatureList uuids;
    for (const auto& layer : checked) {
        const auto& rows = context.featuresOfLayer(layer);
        if (!rows) return errorOutcome("store read failed (" + layer + "): " + rows.error().message);
        for (const auto& row : *rows) {
            if (!row.hasGeometry) continue;
            auto g = decodeFeatureGeometry(row.geometry, context.geos());
            if (!g) return errorOutcome("decode failed for " + row.featureUuid + ": " + g.error().message);
            const char within = api->GEOSPreparedContains_r(handle, container.get(), g->raw());
            if (within == 2)
                return errorOutcome("within failed for " + row.featureUuid + ": GEOSWithin exception");
            if (within == 1) continue;
            ++count;
            appendJoined(items, layer + ":" + row.featureUuid);
            uuids.add(row.featureUuid);
        }
    }
    if (count == 0) return passOutcome();
    return failWithFeatures(std::to_string(count) + " feature(s) outside the container: " + items, uuids.take());
}

ExecResult GeomsCoverPlanExec::execute(const RuleRecord& rule, RunContext& context) const {
    auto plan = sumLayerArea(context, rule.formula_regula);
    if (!plan) return errorOutcome("area sum failed (" + rule.formula_regula + "): " + plan.error().message);
    std::string items;
    for (const auto& layer : splitCommaList(ruleValueText(rule.valoare_regula))) {
        auto area = sumLayerArea(context, layer);
        if (!area) return errorOutcome("area sum failed (" + layer + "): " + area.error().message);
        const double difference = std::abs(*area - *plan);
        if (difference >= 50.0)
            appendJoined(items, layer + " area " + formatFixed(*area) + " differs by " + formatFixed(difference) + " m2");
    }
    if (items.empty()) return passOutcome();
    return failOutcome(rule.formula_regula + " area " + formatFixed(*plan) + " is not covered by: " + items);
}

namespace {

bool meets(const Core::Geom::Bounds& a, const Core::Geom::Bounds& b) {
    return b.maxX >= a.minX && a.maxX >= b.minX && b.maxY >= a.minY && a.maxY >= b.minY;
}

// For a scoped run, which of the layer's features with a geometry can take part in a pair with a
// feature of the scope: the scope's own features and those whose extent meets the extent of one
// of them, found through an envelope index of the scope's extents. A feature shrinks within its
// extent, so no other feature can pair with one in the scope. Nothing when every feature must be
// looked at: a scope feature whose extent cannot be read from its blob, or an index that failed.
std::optional<std::vector<char>> reachedFromScope(const std::vector<Store::ShrunkCacheRow>& rows,
                                                  const FeatureSet& scope, const Core::GeosContext& geos) {
    std::vector<std::optional<Core::Geom::Bounds>> extents(rows.size());
    std::vector<char> reached(rows.size(), 0);
    EnvelopeIndex index(geos);
    std::optional<Core::Geom::Bounds> all;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        extents[i] = blobBounds(rows[i].geometry);
        if (!scope.contains(rows[i].featureUuid)) continue;
        if (!extents[i]) return std::nullopt;
        reached[i] = 1;
        index.insert(Core::Uuid{}, *extents[i]);  // only whether a query hits matters
        const auto& e = *extents[i];
        all = all ? Core::Geom::Bounds{std::min(all->minX, e.minX), std::min(all->minY, e.minY),
                                       std::max(all->maxX, e.maxX), std::max(all->maxY, e.maxY)}
                  : e;
    }
    if (!all) return reached;  // nothing of the scope in the layer: no pair to look at
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (reached[i]) continue;
        // A blob whose extent cannot be read is decoded as in a full run.
        if (!extents[i]) reached[i] = 1;
        else if (meets(*all, *extents[i]) && !index.query(*extents[i]).empty()) reached[i] = 1;
    }
    if (index.degraded()) return std::nullopt;
    return reached;
}

}  // namespace

ExecResult GeomsOverlapExec::execute(const RuleRecord& rule, RunContext& context) const {
    const ShrinkParams params = shrinkParamsFrom(context.pins());
    const auto& rows = context.geometriesOfLayer(rule.formula_regula);
    if (!rows) return storeReadFailed(rows.error());
    // A scoped run shrinks only the features its scope reaches; empty: every feature.
    std::vector<char> reached;
    if (context.scope != nullptr)
        if (auto r = reachedFromScope(*rows, *context.scope, context.geos())) reached = std::move(*r);

    struct Kept {
        Core::GeosGeometry geometry;
        Core::Geom::Bounds bounds;
        std::string uuid;
        bool inScope = true;
    };
    std::vector<Kept> kept;
    std::uint64_t recordedBytes = 0;
    for (std::size_t i = 0; i < rows->size(); ++i) {
        if (!reached.empty() && !reached[i]) continue;
        const auto& row = (*rows)[i];
        auto shrunk = shrinkForOverlap(row, params, context.geos(), context.shrunkWrites, recordedBytes);
        if (auto* error = std::get_if<ShrinkError>(&shrunk)) return errorOutcome(std::move(error->message));
        if (std::holds_alternative<ShrinkSkip>(shrunk)) continue;
        auto& g = std::get<Core::GeosGeometry>(shrunk);
        const auto bounds = g.bounds();
        const bool inScope = context.scope == nullptr || context.scope->contains(row.featureUuid);
        kept.push_back(Kept{std::move(g), bounds, row.featureUuid, inScope});
    }
    if (kept.size() < 2) return passOutcome();

    std::set<std::pair<std::size_t, std::size_t>> pairs;
    bool indexUsable = true;
    {
        // The index carries each kept feature's position as its identifier.
        const auto idOf = [](std::size_t position) {
            std::array<std::uint8_t, 16> bytes{};
            for (int k = 0; k < 8; ++k) bytes[15 - k] = static_cast<std::uint8_t>(position >> (8 * k));
            return Core::Uuid::fromBytes(bytes);
        };
        const auto positionOf = [](const Core::Uuid& id) {
            std::size_t position = 0;
            for (int k = 8; k < 16; ++k) position = position << 8 | id.bytes()[static_cast<std::size_t>(k)];
            return position;
        };
        EnvelopeIndex index(context.geos());
        for (std::size_t i = 0; i < kept.size(); ++i) index.insert(idOf(i), kept[i].bounds);
        for (std::size_t j = 0; j < kept.size(); ++j) {
            if (!kept[j].inScope) continue;
            for (const auto& hit : index.query(kept[j].bounds)) {
                const std::size_t other = positionOf(hit);
                if (other >= kept.size() || other == j) continue;
                pairs.emplace(std::min(j, other), std::max(j, other));
            }
        }
        if (index.degraded()) indexUsable = false;
    }
    if (!indexUsable) {
        pairs.clear();
        for (std::size_t a = 0; a < kept.size(); ++a) {
            for (std::size_t b = a + 1; b < kept.size(); ++b) {
                if (!kept[a].inScope && !kept[b].inScope) continue;
                const auto& x = kept[a].bounds;
                const auto& y = kept[b].bounds;
                if (y.maxX >= x.minX && x.maxX >= y.minX && y.maxY >= x.minY && x.maxY >= y.minY) pairs.emplace(a, b);
            }
        }
    }

    std::size_t count = 0;
    std::string items;
    FeatureList uuids;
    for (const auto& [a, b] : pairs) {
        auto intersects = kept[a].geometry.intersects(kept[b].geometry);
        if (!intersects) return errorOutcome("intersects failed: " + intersects.error().message);
        if (!*intersects) continue;
        auto touches = kept[a].geometry.touches(kept[b].geometry);
        if (!touches) return errorOutcome("touches failed: " + touches.error().message);
        if (*touches) continue;
        ++count;
        appendJoined(items, kept[a].uuid + "^" + kept[b].uuid);
        uuids.add(kept[a].uuid);
        uuids.add(kept[b].uuid);
    }
    if (count == 0) return passOutcome();
    return failWithFeatures(std::to_string(count) + " overlapping pair(s): " + items, uuids.take());
}

}  // namespace QV::Rules::Exec::Data
