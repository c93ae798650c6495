// Rules 42, 43 and 44: stored areas and lengths against the measured geometry, and the plan's
// stored area against the sum of the zones' stored areas.

#include "rules/exec/Executors.hpp"

#include <cmath>

#include "rules/exec/DataValues.hpp"
#include "rules/exec/GeometrySupport.hpp"
#include "store/Calc.hpp"

namespace QV::Rules::Exec::Data {

namespace {

enum class Measure { Area, Length };

ExecResult measurePass(RunContext& context, const std::string& layer, const std::string& column, double factor,
                       Measure measure) {
    const auto& rows = context.featuresOfLayer(layer);
    if (!rows) return storeReadFailed(rows.error());
    std::size_t count = 0;
    std::string items;
    FeatureList uuids;
    for (const auto& row : *rows) {
        std::string finding;
        const auto stored = numericAttribute(*row.attributes, column);
        if (!stored) {
            finding = row.featureUuid + "." + column + " (missing/non-numeric)";
        } else if (!row.hasGeometry) {
            finding = row.featureUuid + " (null geometry)";
        } else if (auto g = decodeFeatureGeometry(row.geometry, context.geos()); !g) {
            finding = row.featureUuid + " (undecodable: " + g.error().message + ")";
        } else {
            auto value = measure == Measure::Area ? g->area() : g->length();
            if (!value) {
                finding = row.featureUuid + (measure == Measure::Area ? " (area failed: " : " (length failed: ") +
                          value.error().message + ")";
            } else {
                const double computed = std::round(*value * factor * 100) / 100;
                if (std::abs(computed - *stored) > 0.1)
                    finding = row.featureUuid + ": computed " + formatFixed(computed) + " != stored " + formatFixed(*stored);
            }
        }
        if (finding.empty()) continue;
        ++count;
        appendJoined(items, finding);
        uuids.add(row.featureUuid);
    }
    if (count == 0) return passOutcome();
    return failWithFeatures(std::to_string(count) + (measure == Measure::Area ? " area mismatch(es): " : " length mismatch(es): ") +
                                items,
                            uuids.take());
}

// When `column` is the layer's calculated area, the factor from square metres to the unit it is
// stored in (1 for square metres, 0.0001 for hectares); nothing for any other column.
std::optional<double> storedAreaFactor(std::string_view layer, std::string_view column) {
    const auto field = Calc::fieldForLayer(layer);
    if (!field || field->second || field->first != column) return std::nullopt;
    static const Calc::UnitGroups groups;
    return Calc::areaFactor(groups, layer);
}

std::string unitName(double factor) { return factor == 1.0 ? "m2" : "ha"; }

// Split at the last '-'; both parts non-empty.
std::optional<std::pair<std::string, std::string>> splitLayerColumn(std::string_view text) {
    const std::size_t dash = text.rfind('-');
    if (dash == std::string_view::npos || dash == 0 || dash + 1 == text.size()) return std::nullopt;
    return std::pair{std::string(text.substr(0, dash)), std::string(text.substr(dash + 1))};
}

}  // namespace

ExecResult GeomAreaExec::execute(const RuleRecord& rule, RunContext& context) const {
    const std::size_t dash = rule.formula_regula.rfind('-');
    if (dash == std::string::npos)
        return errorOutcome("rule 42 formula_regula missing '-<unit>' suffix: " + rule.formula_regula);
    const std::string unit = rule.formula_regula.substr(dash + 1);
    double factor = 0;
    if (unit == "ha") factor = 0.0001;
    else if (unit == "m") factor = 1;
    else return errorOutcome("rule 42 unknown unit suffix '" + unit + "' in " + rule.formula_regula);
    return measurePass(context, rule.formula_regula.substr(0, dash), ruleValueText(rule.valoare_regula), factor, Measure::Area);
}

ExecResult GeomLengthExec::execute(const RuleRecord& rule, RunContext& context) const {
    return measurePass(context, rule.formula_regula, ruleValueText(rule.valoare_regula), 1, Measure::Length);
}

ExecResult AreaEqualPlanSpatialExec::execute(const RuleRecord& rule, RunContext& context) const {
    const auto a = splitLayerColumn(rule.formula_regula);
    const auto b = splitLayerColumn(ruleValueText(rule.valoare_regula));
    if (!a || !b) return errorOutcome("rule 44 expects '<layer>-<column>' in formula_regula and valoare_regula");
    const auto& [layerA, columnA] = *a;
    const auto& [layerB, columnB] = *b;
    const auto& rowsA = context.attributesOfLayer(layerA);
    if (!rowsA) return storeReadFailed(rowsA.error());
    if (rowsA->size() != 1)
        return failOutcome(layerA + " must hold exactly 1 feature, found " + std::to_string(rowsA->size()));
    const auto& plan = rowsA->front();
    const auto target = numericAttribute(*plan.attributes, columnA);
    if (!target) return failWithFeatures(layerA + "." + columnA + " missing/non-numeric", {plan.featureUuid});
    const auto& rowsB = context.attributesOfLayer(layerB);
    if (!rowsB) return storeReadFailed(rowsB.error());
    double sum = 0;
    std::size_t lacking = 0;
    std::string items;
    FeatureList uuids;
    for (const auto& row : *rowsB) {
        const auto v = numericAttribute(*row.attributes, columnB);
        if (v) {
            sum += *v;
            continue;
        }
        ++lacking;
        appendJoined(items, row.featureUuid + "." + columnB + " (missing/non-numeric)");
        uuids.add(row.featureUuid);
    }
    if (lacking > 0)
        return failWithFeatures(std::to_string(lacking) + " " + layerB + " feature(s) lack " + columnB + ": " + items,
                                uuids.take());
    // The plan's area is kept in hectares and the zones' in square metres: the sum is compared in
    // the plan column's unit, within half of the hundredth that column is rounded to.
    double compared = sum;
    double tolerance = 0.1;
    std::string unit;
    const auto factorA = storedAreaFactor(layerA, columnA);
    const auto factorB = storedAreaFactor(layerB, columnB);
    if (factorA && factorB && *factorA != *factorB) {
        compared = sum / *factorB * *factorA;
        tolerance = 0.005 + 0.1 * *factorA;
        unit = " " + unitName(*factorA);
    }
    if (std::abs(*target - compared) > tolerance)
        return failWithFeatures(layerA + "." + columnA + "=" + formatFixed(*target) + unit + " != sum(" + layerB + "." +
                                    columnB + ")=" + formatFixed(compared) + unit,
                                {plan.featureUuid});
    return passOutcome();
}

}  // namespace QV::Rules::Exec::Data
