// Rules 37, 38, 26, 52, 54 and 45: code values compared within a layer, between layers and with
// the SIRUTA code pinned on the project.

#include "rules/exec/Executors.hpp"

#include <map>
#include <unordered_set>

#include "rules/exec/DataValues.hpp"
#include "store/ReadSnapshot.hpp"

namespace QV::Rules::Exec::Data {

namespace {

// Cut at the first ':'; valid when the text holds one.
std::optional<std::pair<std::string, std::string>> splitAtColon(std::string_view text) {
    const std::size_t colon = text.find(':');
    if (text.empty() || colon == std::string_view::npos) return std::nullopt;
    return std::pair{std::string(text.substr(0, colon)), std::string(text.substr(colon + 1))};
}

struct Findings {
    std::size_t count = 0;
    std::string text;
    FeatureList uuids;
    void add(std::string_view detail, std::string_view separator, const std::string& uuid) {
        ++count;
        appendSeparated(text, detail, separator);
        uuids.add(uuid);
    }
};

// An entry member read as text; nothing when the entry is no object or the member is not text
// (the rule then answers its entry error instead of failing on the pack's value).
std::optional<std::string> entryText(const nlohmann::json& entry, std::string_view key) {
    if (!entry.is_object()) return std::nullopt;
    return textMember(entry, key);
}

std::string valueOrNull(const nlohmann::json& attributes, const std::string& column) {
    return hasValue(attributes, column) ? attributeText(attributes, column) : std::string("<null>");
}

}  // namespace

ExecResult UniqueCodesExec::execute(const RuleRecord& rule, RunContext& context) const {
    const auto columns = splitCommaList(ruleValueText(rule.valoare_regula));
    const auto& rows = context.attributesOfLayer(rule.formula_regula);
    if (!rows) return storeReadFailed(rows.error());
    std::size_t count = 0;
    std::string details;
    for (const auto& column : columns) {
        std::map<std::string, std::size_t> holders;
        for (const auto& row : *rows)
            if (hasValue(*row.attributes, column)) ++holders[attributeText(*row.attributes, column)];
        for (const auto& [value, n] : holders) {
            if (n < 2) continue;
            ++count;
            appendJoined(details, column + "=" + value + " x" + std::to_string(n));
        }
    }
    if (count == 0) return passOutcome();
    return failOutcome(std::to_string(count) + " duplicate: " + details);
}

ExecResult CodTypeEqualExec::execute(const RuleRecord& rule, RunContext& context) const {
    const auto code = splitAtColon(rule.formula_regula);
    const auto type = splitAtColon(ruleValueText(rule.valoare_regula));
    if (!code || !type) return errorOutcome("rule 38 expects 'layer:column' in formula_regula and valoare_regula");
    const auto& rows = context.attributesOfLayer(code->first);
    if (!rows) return storeReadFailed(rows.error());
    std::unordered_set<std::string> codes;
    for (const auto& row : *rows) codes.insert(attributeText(*row.attributes, code->second));
    Findings f;
    for (const auto& row : *rows) {
        const std::string value = attributeText(*row.attributes, type->second);
        if (!codes.contains(value)) continue;
        f.add(row.featureUuid + ": " + type->second + "='" + value + "' is a " + code->second + " value", "; ", row.featureUuid);
    }
    if (f.count == 0) return passOutcome();
    return failWithFeatures(std::to_string(f.count) + " type value(s) collide with codes: " + f.text, f.uuids.take());
}

ExecResult ZonalCodeCorrelationExec::execute(const RuleRecord& rule, RunContext& context) const {
    const auto allowedRef = splitAtColon(rule.formula_regula);
    const auto checkedRef = splitAtColon(ruleValueText(rule.valoare_regula));
    if (!allowedRef || !checkedRef) return errorOutcome("rule 26 expects 'layer:column' in formula_regula and valoare_regula");
    const auto& allowedRows = context.attributesOfLayer(allowedRef->first);
    if (!allowedRows) return storeReadFailed(allowedRows.error());
    std::unordered_set<std::string> allowed;
    for (const auto& row : *allowedRows)
        if (hasValue(*row.attributes, allowedRef->second)) allowed.insert(attributeText(*row.attributes, allowedRef->second));
    const auto& rows = context.attributesOfLayer(checkedRef->first);
    if (!rows) return storeReadFailed(rows.error());
    Findings f;
    for (const auto& row : *rows) {
        const auto& column = checkedRef->second;
        if (hasValue(*row.attributes, column) && allowed.contains(attributeText(*row.attributes, column))) continue;
        f.add(row.featureUuid + "." + column + "=" + valueOrNull(*row.attributes, column), "; ", row.featureUuid);
    }
    if (f.count == 0) return passOutcome();
    return failWithFeatures(std::to_string(f.count) + " uncorrelated: " + f.text, f.uuids.take());
}

ExecResult RegulamentZonesUniqueCodesExec::execute(const RuleRecord& rule, RunContext& context) const {
    const nlohmann::json value = ruleValueJson(rule.valoare_regula);
    if (!value.is_array()) return errorOutcome("rule 52: valoare_regula is not a JSON array");
    const auto entryError = [] { return errorOutcome("rule 52: entry needs validated_layer/validated_field/valid_codes_from"); };
    Findings f;
    for (const auto& entry : value) {
        const auto layer = entryText(entry, "validated_layer");
        const auto field = entryText(entry, "validated_field");
        if (!layer || !field || layer->empty() || field->empty()) return entryError();
        const auto sources = entry.find("valid_codes_from");
        if (sources == entry.end() || !sources->is_array()) return entryError();
        std::unordered_set<std::string> allowed;
        for (const auto& source : *sources) {
            const auto sourceLayer = entryText(source, "layer");
            const auto sourceField = entryText(source, "field");
            if (!sourceLayer || !sourceField || sourceLayer->empty() || sourceField->empty())
                return errorOutcome("rule 52: a valid_codes_from entry needs layer/field");
            const auto& rows = context.attributesOfLayer(*sourceLayer);
            if (!rows) return storeReadFailed(rows.error());
            for (const auto& row : *rows)
                if (hasValue(*row.attributes, *sourceField)) allowed.insert(attributeText(*row.attributes, *sourceField));
        }
        const auto& rows = context.attributesOfLayer(*layer);
        if (!rows) return storeReadFailed(rows.error());
        for (const auto& row : *rows) {
            if (hasValue(*row.attributes, *field) && allowed.contains(attributeText(*row.attributes, *field))) continue;
            f.add(*layer + ":" + row.featureUuid, ", ", row.featureUuid);
        }
    }
    if (f.count == 0) return passOutcome();
    return failWithFeatures(std::to_string(f.count) + " code(s) not present in the source layers: " + f.text, f.uuids.take());
}

ExecResult ZonesCodeTypeConsistencyExec::execute(const RuleRecord& rule, RunContext& context) const {
    const nlohmann::json value = ruleValueJson(rule.valoare_regula);
    if (!value.is_array()) return errorOutcome("rule 54: valoare_regula is not a JSON array");
    Findings f;
    for (const auto& entry : value) {
        const auto layer = entryText(entry, "layer");
        const auto codeField = entryText(entry, "code_field");
        const auto typeField = entryText(entry, "type_field");
        if (!layer || !codeField || !typeField || layer->empty() || codeField->empty() || typeField->empty())
            return errorOutcome("rule 54: entry needs layer/code_field/type_field");
        const auto& rows = context.attributesOfLayer(*layer);
        if (!rows) return storeReadFailed(rows.error());
        struct First {
            std::string type;
            std::string uuid;
            bool reported = false;
        };
        std::map<std::string, First> codes;
        const auto report = [&](const std::string& uuid) { f.add(*layer + ":" + uuid, ", ", uuid); };
        for (const auto& row : *rows) {
            const auto& attrs = *row.attributes;
            if (!hasValue(attrs, *codeField) || !hasValue(attrs, *typeField)) {
                report(row.featureUuid);
                continue;
            }
            const std::string code = attributeText(attrs, *codeField);
            const std::string type = attributeText(attrs, *typeField);
            auto [it, inserted] = codes.try_emplace(code, First{type, row.featureUuid, false});
            if (inserted || it->second.type == type) continue;
            report(row.featureUuid);
            if (!it->second.reported) {
                report(it->second.uuid);
                it->second.reported = true;
            }
        }
    }
    if (f.count == 0) return passOutcome();
    return failWithFeatures(std::to_string(f.count) + " row(s) with an inconsistent code->type mapping: " + f.text,
                            f.uuids.take());
}

ExecResult SirutaValidExec::execute(const RuleRecord& rule, RunContext& context) const {
    const std::string* pinned = context.uatSiruta();
    if (!pinned || pinned->empty()) return errorOutcome("UAT SIRUTA not pinned (rule 45 needs the provisioned UAT code)");
    const std::string column = ruleValueText(rule.valoare_regula);
    const std::string& layer = rule.formula_regula;
    const auto& rows = context.attributesOfLayer(layer);
    if (!rows) return errorOutcome("store read failed (" + layer + "): " + rows.error().message);
    if (rows->empty()) return errorOutcome(layer + " has no features (rule 45 reads " + column + "[0])");
    const auto& first = rows->front();
    if (!hasValue(*first.attributes, column))
        return failWithFeatures(layer + "." + column + " is null/absent on the first feature -> no UAT", {first.featureUuid});
    const std::string value = attributeText(*first.attributes, column);
    if (value == *pinned) return passOutcome();
    return failWithFeatures(layer + "." + column + "=" + value + " does not match the pinned UAT SIRUTA " + *pinned,
                            {first.featureUuid});
}

}  // namespace QV::Rules::Exec::Data
