// Rules 31, 41 and 27: each feature's stored geometry on its own: valid, two-dimensional, stored
// in the CRS the rule names.

#include "rules/exec/Executors.hpp"

#include <limits>

#include "import/GpkgGeometryBlob.hpp"
#include "rules/exec/DataValues.hpp"
#include "rules/exec/GeometrySupport.hpp"

namespace QV::Rules::Exec::Data {

namespace {

std::string geometriesMessage(std::size_t count, std::string_view noun, const std::string& items) {
    return std::to_string(count) + std::string(noun) + items;
}

}  // namespace

ExecResult GeomsValidExec::execute(const RuleRecord& rule, RunContext& context) const {
    const auto rows = featuresToCheck(context, rule.formula_regula, true);
    if (!rows) return storeReadFailed(rows.error());
    if (rows->layerEmpty) return noFeaturesInLayer(rule.formula_regula);
    std::size_t count = 0;
    std::string items;
    FeatureList uuids;
    for (const auto& row : rows->features) {
        const std::string& uuid = *row.uuid;
        std::string item;
        if (!row.hasGeometry) {
            item = uuid + " (null geometry)";
        } else if (auto g = decodeFeatureGeometry(row.blob, context.geos()); !g) {
            item = uuid + " (undecodable: " + g.error().message + ")";
        } else {
            std::string reason;
            auto valid = g->isValid(&reason);
            if (!valid) item = uuid + " (validity check failed)";
            else if (!*valid) item = uuid + ": " + reason;
        }
        if (item.empty()) continue;
        ++count;
        appendJoined(items, item);
        uuids.add(uuid);
    }
    if (count == 0) return passOutcome();
    return failWithFeatures(geometriesMessage(count, " invalid geometr(y/ies): ", items), uuids.take());
}

ExecResult CoordinateTypesExec::execute(const RuleRecord& rule, RunContext& context) const {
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
        auto z = g->hasZ();
        if (!z) return errorOutcome("hasZ failed for " + uuid + ": " + z.error().message);
        auto m = g->hasM();
        if (!m) return errorOutcome("hasM failed for " + uuid + ": " + m.error().message);
        // GEOS 3.11 reads M away; the stored blob still says what it held.
        auto stored = storedDimensions(row.blob);
        if (!stored) return errorOutcome("decode failed for " + uuid + ": " + stored.error().message);
        const bool hasZ = *z || stored->hasZ;
        const bool hasM = *m || stored->hasM;
        if (!hasZ && !hasM) continue;
        ++count;
        appendJoined(items, uuid + (hasZ ? " (Z)" : "") + (hasM ? " (M)" : ""));
        uuids.add(uuid);
    }
    if (count == 0) return passOutcome();
    return failWithFeatures(geometriesMessage(count, " non-2D geometr(y/ies): ", items), uuids.take());
}

ExecResult CoordSystemExec::execute(const RuleRecord& rule, RunContext& context) const {
    const std::string literal = ruleValueText(rule.valoare_regula);
    if (literal.size() < 5 || !literal.starts_with("EPSG:"))
        return errorOutcome("unsupported CRS literal (expected EPSG:<code>): " + literal);
    const std::string_view digits = std::string_view(literal).substr(5);
    std::size_t i = 0;
    const bool negative = !digits.empty() && digits[0] == '-';
    if (negative) ++i;
    bool numeric = i < digits.size();
    std::int64_t magnitude = 0;
    for (; numeric && i < digits.size(); ++i) {
        if (digits[i] < '0' || digits[i] > '9') numeric = false;
        else if (magnitude <= std::numeric_limits<std::int32_t>::max()) magnitude = magnitude * 10 + (digits[i] - '0');
    }
    const std::int64_t code = negative ? -magnitude : magnitude;
    if (!numeric || code > std::numeric_limits<std::int32_t>::max() || code < std::numeric_limits<std::int32_t>::min())
        return errorOutcome("non-numeric EPSG code in CRS literal: " + literal);
    if (code < 1) return errorOutcome("non-positive EPSG code in CRS literal: " + literal);

    const auto& rows = context.featuresOfLayer(rule.formula_regula);
    if (!rows) return storeReadFailed(rows.error());
    std::size_t count = 0;
    std::string items;
    FeatureList uuids;
    for (const auto& row : *rows) {
        if (!row.hasGeometry) continue;
        auto view = Core::Import::parseGpkgGeometryBlob(row.geometry);
        if (!view) return errorOutcome("blob parse failed for " + row.featureUuid + ": " + view.error().message);
        if (view->srsId == code) continue;
        ++count;
        appendJoined(items, row.featureUuid + " (srs " + std::to_string(view->srsId) + ")");
        uuids.add(row.featureUuid);
    }
    if (count == 0) return passOutcome();
    return failWithFeatures(std::to_string(count) + " feature(s) not " + literal + ": " + items, uuids.take());
}

}  // namespace QV::Rules::Exec::Data
