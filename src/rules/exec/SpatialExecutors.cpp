// Rules 33, 34 and 35: features within their container layers, layers covering the plan's area,
// and features that overlap once each is shrunk inward a little.

#include "rules/exec/Executors.hpp"

#include <cmath>
#include <set>
#include <unordered_map>

#include "core/Uuid.hpp"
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
        auto rows = context.snapshot().featuresOfLayer(layer);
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

    std::size_t count = 0;
    std::string items;
    FeatureList uuids;
    for (const auto& layer : checked) {
        auto rows = context.snapshot().featuresOfLayer(layer);
        if (!rows) return errorOutcome("store read failed (" + layer + "): " + rows.error().message);
        for (const auto& row : *rows) {
            if (!row.hasGeometry) continue;
            auto g = decodeFeatureGeometry(row.geometry, context.geos());
            if (!g) return errorOutcome("decode failed for " + row.featureUuid + ": " + g.error().message);
            auto within = g->within(*widened);
            if (!within) return errorOutcome("within failed for " + row.featureUuid + ": " + within.error().message);
            if (*within) continue;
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

ExecResult GeomsOverlapExec::execute(const RuleRecord& rule, RunContext& context) const {
    const ShrinkParams params = shrinkParamsFrom(context.pins());
    auto rows = context.snapshot().shrunkRows(rule.formula_regula);
    if (!rows) return storeReadFailed(rows.error());

    struct Kept {
        Core::GeosGeometry geometry;
        Core::Geom::Bounds bounds;
        std::string uuid;
        bool inScope = true;
    };
    std::vector<Kept> kept;
    std::uint64_t recordedBytes = 0;
    for (const auto& row : *rows) {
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
        std::unordered_map<std::string, std::size_t> positions;
        EnvelopeIndex index(context.geos());
        for (std::size_t i = 0; i < kept.size() && indexUsable; ++i) {
            auto id = Core::Uuid::parse(kept[i].uuid);
            if (!id) {
                indexUsable = false;
                break;
            }
            positions.emplace(kept[i].uuid, i);
            index.insert(*id, kept[i].bounds);
        }
        for (std::size_t j = 0; j < kept.size() && indexUsable; ++j) {
            if (!kept[j].inScope) continue;
            for (const auto& hit : index.query(kept[j].bounds)) {
                auto it = positions.find(hit.toString());
                if (it == positions.end() || it->second == j) continue;
                pairs.emplace(std::min(j, it->second), std::max(j, it->second));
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
