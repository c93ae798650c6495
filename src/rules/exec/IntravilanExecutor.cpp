// Rule 55: the validated layers' features belong to the plan's administrative unit: their SIRUTA
// lies at or below the plan's in the SIRUTA hierarchy, their county and unit are the plan's.

#include "rules/exec/Executors.hpp"

#include <set>
#include <unordered_set>

#include "rules/exec/DataValues.hpp"
#include "store/ReadSnapshot.hpp"

namespace QV::Rules::Exec::Data {

namespace {

// An array element's name when it exists and is text; empty otherwise.
std::string nameAt(const nlohmann::json& array, std::size_t i) {
    if (!array.is_array() || i >= array.size() || !array[i].is_string()) return {};
    return array[i].get<std::string>();
}

// Nothing for an empty column name, an absent column or null; else the value's text.
std::optional<std::string> optionalText(const nlohmann::json& attributes, const std::string& column) {
    if (column.empty() || !attributes.is_object()) return std::nullopt;
    auto it = attributes.find(column);
    if (it == attributes.end() || it->is_null()) return std::nullopt;
    return attributeText(attributes, column);
}

}  // namespace

ExecResult IntravilanSpatialCombinationsExec::execute(const RuleRecord& rule, RunContext& context) const {
    const nlohmann::json value = ruleValueJson(rule.valoare_regula);
    if (!value.is_object()) return errorOutcome("rule 55: valoare_regula is not a JSON object");
    const std::string sourceLayer = textMember(value, "source_layer").value_or(std::string());
    const nlohmann::json sourceFields = value.value("source_fields", nlohmann::json());
    const std::string sirutaColumn = nameAt(sourceFields, 0);
    const std::string countyColumn = nameAt(sourceFields, 1);
    const std::string unitColumn = nameAt(sourceFields, 2);
    const auto validated = value.find("validated_layers");
    if (sourceLayer.empty() || sirutaColumn.empty() || validated == value.end() || !validated->is_array())
        return errorOutcome("rule 55: needs source_layer/source_fields/validated_layers");

    const bool hierarchy = kitVersionAtLeast(context.pins(), "3.0.3");
    const std::string vocabularyName = hierarchy ? "siruta_ierarhie" : "siruta";
    const auto& vocabularies = context.vocabularies();
    const auto vocabulary = vocabularies.find(vocabularyName);
    if (vocabulary == vocabularies.end() || vocabulary->second.empty())
        return errorOutcome("vocabulary '" + vocabularyName +
                            "' (the SIRUTA hierarchy of _siruta) is missing from the installed rule-pack \u2014 repair/reinstall the pack");

    const auto& sourceRows = context.attributesOfLayer(sourceLayer);
    if (!sourceRows) return storeReadFailed(sourceRows.error());
    std::set<std::string> planCodes;
    std::optional<std::string> planCounty, planUnit;
    for (const auto& row : *sourceRows) {
        const auto& attrs = *row.attributes;
        if (hasValue(attrs, sirutaColumn)) planCodes.insert(attributeText(attrs, sirutaColumn));
        if (!planCounty) planCounty = optionalText(attrs, countyColumn);
        if (!planUnit) planUnit = optionalText(attrs, unitColumn);
    }

    std::unordered_set<std::string> allowed;
    if (hierarchy) {
        std::unordered_set<std::string> known;
        for (const auto& entry : vocabulary->second) known.insert(entry.definitie);
        std::string unknown;
        for (const auto& code : planCodes)
            if (!known.contains(code)) appendSeparated(unknown, code, ", ");
        if (!unknown.empty()) return failOutcome("SIRUTA din " + sourceLayer + " nu exista in tabela _siruta: " + unknown);
        allowed.insert(planCodes.begin(), planCodes.end());
        std::unordered_set<std::string> frontier(planCodes.begin(), planCodes.end());
        while (!frontier.empty()) {
            std::unordered_set<std::string> next;
            for (const auto& entry : vocabulary->second) {
                if (entry.definite_lung.empty() || !frontier.contains(entry.definite_lung)) continue;
                if (allowed.insert(entry.definitie).second) next.insert(entry.definitie);
            }
            frontier = std::move(next);
        }
    } else {
        for (const auto& entry : vocabulary->second)
            if (planCodes.contains(entry.definite_lung)) allowed.insert(entry.definitie);
    }

    std::size_t sirutaCount = 0, countyCount = 0, unitCount = 0;
    std::string sirutaList, countyList, unitList;
    FeatureList uuids;
    for (const auto& element : *validated) {
        const std::string layer = element.is_object() ? textMember(element, "layer").value_or(std::string()) : std::string();
        const nlohmann::json fields = element.is_object() ? element.value("fields", nlohmann::json()) : nlohmann::json();
        const std::string siruta = nameAt(fields, 0), county = nameAt(fields, 1), unit = nameAt(fields, 2);
        if (layer.empty() || siruta.empty()) return errorOutcome("rule 55: a validated_layers entry needs layer/fields");
        const auto& rows = context.attributesOfLayer(layer);
        if (!rows) return storeReadFailed(rows.error());
        for (const auto& row : *rows) {
            const auto& attrs = *row.attributes;
            const std::string item = layer + ":" + row.featureUuid;
            if (!hasValue(attrs, siruta) || !allowed.contains(attributeText(attrs, siruta))) {
                ++sirutaCount;
                appendSeparated(sirutaList, item, ", ");
                uuids.add(row.featureUuid);
                continue;
            }
            if (optionalText(attrs, county) != planCounty) {
                ++countyCount;
                appendSeparated(countyList, item, ", ");
                uuids.add(row.featureUuid);
            }
            if (planUnit && optionalText(attrs, unit) != planUnit) {
                ++unitCount;
                appendSeparated(unitList, item, ", ");
                uuids.add(row.featureUuid);
            }
        }
    }
    if (sirutaCount + countyCount + unitCount == 0) return passOutcome();
    std::string message;
    if (sirutaCount)
        appendSeparated(message, std::to_string(sirutaCount) + " SIRUTA value(s) not subordinate to the plan's SIRUTA: " + sirutaList, " | ");
    if (countyCount)
        appendSeparated(message, std::to_string(countyCount) + " Judet diferit de " + sourceLayer + " (" +
                                     planCounty.value_or("gol") + "): " + countyList, " | ");
    if (unitCount)
        appendSeparated(message, std::to_string(unitCount) + " UAT diferit de " + sourceLayer + " (" + *planUnit + "): " + unitList,
                        " | ");
    return failWithFeatures(std::move(message), uuids.take());
}

}  // namespace QV::Rules::Exec::Data
