// Rules 20, 21 and 29: a layer holds features, listed columns hold values, features have
// geometries.

#include "rules/exec/Executors.hpp"

#include "rules/exec/DataValues.hpp"
#include "store/ReadSnapshot.hpp"

namespace QV::Rules::Exec::Data {

ExecResult LayersContainDataExec::execute(const RuleRecord& rule, RunContext& context) const {
    auto count = context.snapshot().countInLayer(rule.formula_regula);
    if (!count) return storeReadFailed(count.error());
    if (*count <= 0) return noFeaturesInLayer(rule.formula_regula);
    return passOutcome();
}

ExecResult GeomsValuesExec::execute(const RuleRecord& rule, RunContext& context) const {
    const auto& rows = context.attributesOfLayer(rule.formula_regula);
    if (!rows) return storeReadFailed(rows.error());
    if (rows->empty()) return noFeaturesInLayer(rule.formula_regula);
    std::int64_t count = 0;
    std::string list;
    for (const auto& row : *rows) {
        if (row.hasGeometry) continue;
        ++count;
        appendJoined(list, row.featureUuid);
    }
    if (count == 0) return passOutcome();
    return failOutcome(std::to_string(count) + " null geometry: " + list);
}

ExecResult ColumnsContainDataExec::execute(const RuleRecord& rule, RunContext& context) const {
    const auto columns = splitCommaList(ruleValueText(rule.valoare_regula));
    const auto& rows = context.attributesOfLayer(rule.formula_regula);
    if (!rows) return storeReadFailed(rows.error());
    std::vector<std::string> findings;

    if (context.isKitLine()) {
        if (rows->empty()) return noFeaturesInLayer(rule.formula_regula);
        for (const auto& item : columns) {
            const std::size_t bar = item.find('|');
            const std::string name = item.substr(0, bar);
            const std::string alternative = bar == std::string::npos ? std::string() : item.substr(bar + 1);
            std::int64_t missing = 0;
            for (const auto& row : *rows) {
                if (!isBlankAttribute(*row.attributes, name)) continue;
                if (!alternative.empty() && !isBlankAttribute(*row.attributes, alternative)) continue;
                ++missing;
            }
            if (missing > 0)
                findings.push_back(name + (alternative.empty() ? "" : " / " + alternative) + " (" +
                                   std::to_string(missing) + " null/missing)");
        }
    } else {
        for (const auto& name : columns) {
            std::int64_t missing = 0;
            for (const auto& row : *rows) {
                const auto& attrs = *row.attributes;
                const auto it = attrs.is_object() ? attrs.find(name) : attrs.end();
                const bool absent = !attrs.is_object() || it == attrs.end() || it->is_null() ||
                                    (it->is_string() && (it->get_ref<const std::string&>().empty() ||
                                                         it->get_ref<const std::string&>() == "None" ||
                                                         it->get_ref<const std::string&>() == "NULL"));
                if (absent) ++missing;
            }
            if (name == "POT" || name == "CUT" || name == "CLAD") {
                if (missing == static_cast<std::int64_t>(rows->size())) findings.push_back(name + " (entirely null)");
            } else if (missing > 0) {
                findings.push_back(name + " (" + std::to_string(missing) + " null/missing)");
            }
        }
    }
    if (findings.empty()) return passOutcome();
    std::string list;
    for (const auto& f : findings) appendJoined(list, f);
    return failOutcome(std::to_string(findings.size()) + " column(s) lack data: " + list);
}

}  // namespace QV::Rules::Exec::Data
