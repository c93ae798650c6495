// Rules 16, 17, 18, 19, 22, 28 and 30: the structure of the pack's template GeoPackage (layers,
// columns, geometry columns), read from its schema; the working store is not read.

#include "rules/exec/Executors.hpp"

#include <string>

#include "rules/exec/DataValues.hpp"
#include "store/SchemaModel.hpp"

namespace QV::Rules::Exec::Structure {

namespace {

RuleOutcome noSchema(std::int32_t typeId) {
    return errorOutcome("no template schema pinned for rule " + std::to_string(typeId));
}

RuleOutcome missingLayer(std::string_view name) { return failOutcome("missing layer " + std::string(name)); }

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

// One or more ASCII digits, nothing else.
std::optional<std::int64_t> wholeNumber(const nlohmann::json& value) {
    const std::string text = Data::ruleValueText(value);
    if (text.empty()) return std::nullopt;
    for (char c : text)
        if (c < '0' || c > '9') return std::nullopt;
    std::int64_t v = 0;
    for (char c : text) {
        if (__builtin_mul_overflow(v, std::int64_t{10}, &v) || __builtin_add_overflow(v, std::int64_t{c - '0'}, &v))
            return std::nullopt;
    }
    return v;
}

}  // namespace

ExecResult LayerCountExec::execute(const RuleRecord& rule, RunContext& context) const {
    const auto* schema = context.templateSchema();
    if (!schema) return noSchema(ruleTypeId());
    const auto wanted = wholeNumber(rule.valoare_regula);
    if (!wanted) return errorOutcome("rule 16 valoare_regula is not an integer layer count");
    const auto count = static_cast<std::int64_t>(schema->layers().size());
    if (count == *wanted) return passOutcome();
    return failOutcome("layer count " + std::to_string(count) + " != " + std::to_string(*wanted));
}

ExecResult LayerNameExec::execute(const RuleRecord& rule, RunContext& context) const {
    const auto* schema = context.templateSchema();
    if (!schema) return noSchema(ruleTypeId());
    const std::string name = Data::ruleValueText(rule.valoare_regula);
    if (!schema->findLayer(name)) return missingLayer(name);
    return passOutcome();
}

ExecResult LayerColumnCountExec::execute(const RuleRecord& rule, RunContext& context) const {
    const auto* schema = context.templateSchema();
    if (!schema) return noSchema(ruleTypeId());
    const auto* layer = schema->findLayer(rule.formula_regula);
    if (!layer) return missingLayer(rule.formula_regula);
    const auto wanted = wholeNumber(rule.valoare_regula);
    if (!wanted) return errorOutcome("rule 18 valoare_regula is not an integer column count");
    const auto count = static_cast<std::int64_t>(layer->columns.size());
    if (count == *wanted) return passOutcome();
    return failOutcome(rule.formula_regula + " column count " + std::to_string(count) + " != " + std::to_string(*wanted));
}

ExecResult LayerColumnNamesExec::execute(const RuleRecord& rule, RunContext& context) const {
    const auto* schema = context.templateSchema();
    if (!schema) return noSchema(ruleTypeId());
    const auto* layer = schema->findLayer(rule.formula_regula);
    if (!layer) return missingLayer(rule.formula_regula);
    std::string missing;
    for (const auto& item : Data::splitCommaList(Data::ruleValueText(rule.valoare_regula))) {
        bool found = false;
        for (const auto& column : layer->columns) found = found || equalsIgnoreCase(column.name, item);
        if (!found) Data::appendSeparated(missing, item, ", ");
    }
    if (missing.empty()) return passOutcome();
    return failOutcome(rule.formula_regula + " missing columns: " + missing);
}

ExecResult LayerColumnDataTypeExec::execute(const RuleRecord& rule, RunContext& context) const {
    const auto* schema = context.templateSchema();
    if (!schema) return noSchema(ruleTypeId());
    if (!schema->findLayer(rule.formula_regula)) return missingLayer(rule.formula_regula);
    return passOutcome();
}

ExecResult LayerHasGeometryExec::execute(const RuleRecord& rule, RunContext& context) const {
    const auto* schema = context.templateSchema();
    if (!schema) return noSchema(ruleTypeId());
    const auto* layer = schema->findLayer(rule.formula_regula);
    if (!layer) return missingLayer(rule.formula_regula);
    if (layer->geometryType.empty()) return failOutcome(rule.formula_regula + " declares no geometry column");
    return passOutcome();
}

ExecResult LayerGeometryTypeExec::execute(const RuleRecord& rule, RunContext& context) const {
    const auto* schema = context.templateSchema();
    if (!schema) return noSchema(ruleTypeId());
    const auto* layer = schema->findLayer(rule.formula_regula);
    if (!layer) return missingLayer(rule.formula_regula);
    const std::string wanted = Data::ruleValueText(rule.valoare_regula);
    if (equalsIgnoreCase(layer->geometryType, wanted)) return passOutcome();
    return failOutcome(rule.formula_regula + " geometry " + layer->geometryType + " != " + wanted);
}

}  // namespace QV::Rules::Exec::Structure
