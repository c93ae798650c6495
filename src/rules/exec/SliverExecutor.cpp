// Rule 36: sliver polygons, by width (inward buffers per part) or by shape (area, envelope
// proportions, thinness).

#include "rules/exec/Executors.hpp"

#include <algorithm>
#include <cmath>

#include "rules/exec/DataValues.hpp"
#include "rules/exec/GeometrySupport.hpp"

namespace QV::Rules::Exec::Data {

namespace {

struct WidthParams {
    double hard = 0;
    double soft = 3;
    double minElongation = 3;
};

// Width mode when the value is an object with "hard_width"; members that are not numbers keep
// their defaults (a hard width that is not a number makes the rule an error).
std::optional<nlohmann::json> widthObject(const RuleRecord& rule) {
    const nlohmann::json value = parseLenient(ruleValueText(rule.valoare_regula));
    if (value.is_object() && value.contains("hard_width")) return value;
    return std::nullopt;
}

Core::Result<bool> isSliverPart(const Core::GeosGeometry& part, const WidthParams& p) {
    auto empty = part.isEmpty();
    if (!empty) return std::unexpected(empty.error());
    if (*empty) return false;
    auto area = part.area();
    if (!area) return std::unexpected(area.error());
    if (*area < 1e-6) return true;
    auto perimeter = part.length();
    if (!perimeter) return std::unexpected(perimeter.error());
    if (2 * *area / *perimeter >= p.soft) return false;
    auto hard = part.buffer(-p.hard * 0.5, 30);
    if (!hard) return std::unexpected(hard.error());
    auto hardEmpty = hard->isEmpty();
    if (!hardEmpty) return std::unexpected(hardEmpty.error());
    if (*hardEmpty) return true;
    auto soft = part.buffer(-p.soft * 0.5, 30);
    if (!soft) return std::unexpected(soft.error());
    auto softEmpty = soft->isEmpty();
    if (!softEmpty) return std::unexpected(softEmpty.error());
    if (!*softEmpty) return false;
    const double q = *perimeter / 2;
    const double longSide = (q + std::sqrt(std::max(0.0, q * q - 4 * *area))) / 2;
    const double shortSide = *area / longSide;
    return longSide / shortSide >= p.minElongation;
}

}  // namespace

ExecResult SliverPolygonsExec::execute(const RuleRecord& rule, RunContext& context) const {
    std::optional<WidthParams> width;
    if (auto object = widthObject(rule)) {
        WidthParams p;
        const auto number = [&](const char* key, double& out) {
            auto it = object->find(key);
            if (it == object->end()) return true;
            if (!it->is_number()) return false;
            out = it->get<double>();
            return true;
        };
        if (!number("hard_width", p.hard) || !number("soft_width", p.soft) || !number("min_elongation", p.minElongation))
            return errorOutcome("rule 36 valoare_regula: hard_width, soft_width and min_elongation must be numbers");
        width = p;
    }

    const auto rows = featuresToCheck(context, rule.formula_regula, false);
    if (!rows) return storeReadFailed(rows.error());
    std::size_t count = 0;
    std::string items;
    FeatureList uuids;
    for (const auto& row : rows->features) {
        if (!row.hasGeometry) continue;
        const std::string& uuid = *row.uuid;
        auto g = decodeFeatureGeometry(row.blob, context.geos());
        if (!g) return errorOutcome("decode failed for " + uuid + ": " + g.error().message);
        std::string reason;
        if (width) {
            auto parts = Core::GeosGeometry::components(context.geos(), *g);
            if (!parts) return errorOutcome("parts failed for " + uuid + ": " + parts.error().message);
            for (const auto& part : *parts) {
                auto sliver = isSliverPart(part, *width);
                if (!sliver) return errorOutcome("sliver test failed for " + uuid + ": " + sliver.error().message);
                if (*sliver) {
                    reason = "width";
                    break;
                }
            }
        } else {
            auto area = g->area();
            if (!area) return errorOutcome("area failed for " + uuid + ": " + area.error().message);
            auto perimeter = g->length();
            if (!perimeter) return errorOutcome("perimeter failed for " + uuid + ": " + perimeter.error().message);
            const auto b = g->bounds();
            const double w = b.maxX - b.minX, h = b.maxY - b.minY;
            if (*area < 1e-6) reason = "area";
            else if (std::min(w, h) <= 0 || std::max(w, h) / std::min(w, h) > 10) reason = "aspect";
            else if (*perimeter * *perimeter / *area > 1000) reason = "thinness";
        }
        if (reason.empty()) continue;
        ++count;
        appendJoined(items, uuid + " (" + reason + ")");
        uuids.add(uuid);
    }
    if (count == 0) return passOutcome();
    return failWithFeatures(std::to_string(count) + " sliver(s): " + items, uuids.take());
}

}  // namespace QV::Rules::Exec::Data
