// Rules 46 and 53: the rows of the local urban regulation agree with the zones and with each
// other on codes and types.

#include "rules/exec/Executors.hpp"

#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "rules/exec/DataValues.hpp"
#include "store/ReadSnapshot.hpp"

namespace QV::Rules::Exec::Data {

namespace {

struct LayerTriple {
    std::string layer, a, b, c;
};

// "layer-a,b,c": exactly one '-' and, after it, exactly two ','.
std::optional<LayerTriple> parseLayerTriple(std::string_view text) {
    const std::size_t dash = text.find('-');
    if (dash == std::string_view::npos || text.find('-', dash + 1) != std::string_view::npos) return std::nullopt;
    const std::string_view rest = text.substr(dash + 1);
    const std::size_t c1 = rest.find(',');
    if (c1 == std::string_view::npos) return std::nullopt;
    const std::size_t c2 = rest.find(',', c1 + 1);
    if (c2 == std::string_view::npos || rest.find(',', c2 + 1) != std::string_view::npos) return std::nullopt;
    return LayerTriple{std::string(text.substr(0, dash)), std::string(rest.substr(0, c1)),
                       std::string(rest.substr(c1 + 1, c2 - c1 - 1)), std::string(rest.substr(c2 + 1))};
}

// ţ (U+0163) becomes ț (U+021B); then white space trimmed.
std::string foldTCedilla(std::string_view text) {
    return trimWhitespace(replaceAll(std::string(text), "\xC5\xA3", "\xC8\x9B"));
}

// A JSON array whose first two elements are strings.
std::optional<std::pair<std::string, std::string>> firstTwoNames(const nlohmann::json& value, bool exactlyTwo) {
    if (!value.is_array() || value.size() < 2 || (exactlyTwo && value.size() != 2)) return std::nullopt;
    if (!value[0].is_string() || !value[1].is_string()) return std::nullopt;
    return std::pair{value[0].get<std::string>(), value[1].get<std::string>()};
}

const nlohmann::json* stringMember(const nlohmann::json& attributes, const std::string& column) {
    if (!attributes.is_object()) return nullptr;
    auto it = attributes.find(column);
    if (it == attributes.end() || !it->is_string()) return nullptr;
    return &*it;
}

bool presentNotNull(const nlohmann::json& attributes, const std::string& column) {
    if (!attributes.is_object()) return false;
    auto it = attributes.find(column);
    return it != attributes.end() && !it->is_null();
}

ExecResult tripleForm(const RuleRecord& rule, RunContext& context) {
    const auto f = parseLayerTriple(rule.formula_regula);
    if (!f) return errorOutcome("rule 46 formula_regula must be 'layer-cod,tip,zona': " + rule.formula_regula);
    const auto v = parseLayerTriple(ruleValueText(rule.valoare_regula));
    if (!v) return errorOutcome("rule 46 valoare_regula must be 'layer-cod,tip,literal'");
    const auto& rowsF = context.attributesOfLayer(f->layer);
    if (!rowsF) return errorOutcome("store read failed (" + f->layer + "): " + rowsF.error().message);
    const auto& rowsV = context.attributesOfLayer(v->layer);
    if (!rowsV) return errorOutcome("store read failed (" + v->layer + "): " + rowsV.error().message);

    std::unordered_set<std::string> codes;
    for (const auto& row : *rowsV)
        if (hasValue(*row.attributes, v->a)) codes.insert(attributeText(*row.attributes, v->a));
    std::vector<const Store::LayerFeatureRow*> candidates;
    for (const auto& row : *rowsF)
        if (hasValue(*row.attributes, f->a) && codes.contains(attributeText(*row.attributes, f->a))) candidates.push_back(&row);
    if (candidates.empty()) return passOutcome();

    std::unordered_set<std::string> types;
    for (const auto& row : *rowsV) {
        const auto* t = stringMember(*row.attributes, v->b);
        if (!t) return errorOutcome("rule 46: " + v->layer + "." + v->b + " null/non-string (strip throws)");
        types.insert(trimWhitespace(t->get_ref<const std::string&>()));
    }
    const std::string wantedZone = foldTCedilla(v->c);

    std::size_t count = 0;
    std::string details;
    FeatureList uuids;
    for (const auto* row : candidates) {
        const auto* t = stringMember(*row->attributes, f->b);
        if (!t) return errorOutcome("rule 46: " + f->layer + "." + f->b + " null/non-string (strip throws)");
        const auto* z = stringMember(*row->attributes, f->c);
        if (!z) return errorOutcome("rule 46: " + f->layer + "." + f->c + " null/non-string (replace throws)");
        const bool typeRight = types.contains(trimWhitespace(t->get_ref<const std::string&>()));
        const bool zoneRight = foldTCedilla(z->get_ref<const std::string&>()) == wantedZone;
        if (typeRight && zoneRight) continue;
        ++count;
        appendJoined(details, row->featureUuid + (typeRight ? "" : " tip") + (zoneRight ? "" : " zona"));
        uuids.add(row->featureUuid);
    }
    if (count == 0) return passOutcome();
    return failWithFeatures(std::to_string(count) + " RLU row(s) miscorrelated: " + details, uuids.take());
}

ExecResult entryListForm(const nlohmann::json& entries, RunContext& context) {
    std::size_t count = 0;
    std::map<std::string, std::vector<std::string>> unmatchedByLayer;
    FeatureList uuids;
    for (const auto& entry : entries) {
        if (!entry.is_object()) return errorOutcome("rule 46: a v3 entry is not an object");
        const auto needs = [] { return errorOutcome("rule 46: a v3 entry needs layer/matches_fields_from/validated_fields"); };
        const auto layer = textMember(entry, "layer");
        const auto matches = entry.find("matches_fields_from");
        const auto validated = entry.find("validated_fields");
        if (!layer || layer->empty() || matches == entry.end() || !matches->is_object() || matches->empty() ||
            validated == entry.end())
            return needs();
        const auto validatedNames = firstTwoNames(*validated, false);
        if (!validatedNames) return needs();
        const auto& zoneLayer = matches->begin().key();
        const auto zoneNames = firstTwoNames(matches->begin().value(), false);
        if (!zoneNames) return errorOutcome("rule 46: matches_fields_from needs two field names");

        const auto& rows = context.attributesOfLayer(*layer);
        if (!rows) return errorOutcome("store read failed (" + *layer + "): " + rows.error().message);
        std::unordered_map<std::string, std::string> typeOfCode;
        for (const auto& row : *rows) {
            const auto& attrs = *row.attributes;
            if (!presentNotNull(attrs, validatedNames->first) || !presentNotNull(attrs, validatedNames->second)) continue;
            typeOfCode[attributeText(attrs, validatedNames->first)] = attributeText(attrs, validatedNames->second);
        }
        const auto& zones = context.attributesOfLayer(zoneLayer);
        if (!zones) return errorOutcome("store read failed (" + zoneLayer + "): " + zones.error().message);
        for (const auto& row : *zones) {
            const auto& attrs = *row.attributes;
            bool matched = false;
            if (presentNotNull(attrs, zoneNames->first) && presentNotNull(attrs, zoneNames->second)) {
                auto it = typeOfCode.find(attributeText(attrs, zoneNames->first));
                matched = it != typeOfCode.end() && it->second == attributeText(attrs, zoneNames->second);
            }
            if (matched) continue;
            ++count;
            unmatchedByLayer[zoneLayer].push_back(row.featureUuid);
            uuids.add(row.featureUuid);
        }
    }
    if (count == 0) return passOutcome();
    std::string details;
    for (const auto& [zoneLayer, found] : unmatchedByLayer)
        for (const auto& uuid : found) appendSeparated(details, zoneLayer + ":" + uuid, ", ");
    return failWithFeatures(std::to_string(count) + " zone(s) without a matching regulation row: " + details, uuids.take());
}

}  // namespace

ExecResult RegulamentZonesCodesTypesExec::execute(const RuleRecord& rule, RunContext& context) const {
    const nlohmann::json value = ruleValueJson(rule.valoare_regula);
    if (value.is_array()) return entryListForm(value, context);
    return tripleForm(rule, context);
}

ExecResult RegulamentDetaliatCodesTypesExec::execute(const RuleRecord& rule, RunContext& context) const {
    const nlohmann::json value = ruleValueJson(rule.valoare_regula);
    if (!value.is_array()) return errorOutcome("rule 53: valoare_regula is not a JSON array");
    std::size_t count = 0;
    std::string details;
    FeatureList uuids;
    for (const auto& entry : value) {
        const auto entryNeeds = [] {
            return errorOutcome("rule 53: entry needs validated_layer/validated_fields[2]/valid_pairs_from");
        };
        if (!entry.is_object()) return entryNeeds();
        const auto layer = textMember(entry, "validated_layer");
        const auto fields = entry.find("validated_fields");
        const auto sources = entry.find("valid_pairs_from");
        if (!layer || layer->empty() || fields == entry.end() || sources == entry.end() || !sources->is_array())
            return entryNeeds();
        const auto names = firstTwoNames(*fields, true);
        if (!names) return entryNeeds();

        std::set<std::pair<std::string, std::string>> allowed;
        for (const auto& source : *sources) {
            const auto sourceNeeds = [] { return errorOutcome("rule 53: a valid_pairs_from entry needs layer/fields[2]"); };
            if (!source.is_object()) return sourceNeeds();
            const auto sourceLayer = textMember(source, "layer");
            const auto sourceFields = source.find("fields");
            if (!sourceLayer || sourceLayer->empty() || sourceFields == source.end()) return sourceNeeds();
            const auto sourceNames = firstTwoNames(*sourceFields, true);
            if (!sourceNames) return sourceNeeds();
            const auto& rows = context.attributesOfLayer(*sourceLayer);
            if (!rows) return storeReadFailed(rows.error());
            for (const auto& row : *rows) {
                const auto& attrs = *row.attributes;
                if (hasValue(attrs, sourceNames->first) && hasValue(attrs, sourceNames->second))
                    allowed.emplace(attributeText(attrs, sourceNames->first), attributeText(attrs, sourceNames->second));
            }
        }
        const auto& rows = context.attributesOfLayer(*layer);
        if (!rows) return storeReadFailed(rows.error());
        for (const auto& row : *rows) {
            const auto& attrs = *row.attributes;
            if (hasValue(attrs, names->first) && hasValue(attrs, names->second) &&
                allowed.contains({attributeText(attrs, names->first), attributeText(attrs, names->second)}))
                continue;
            ++count;
            appendSeparated(details, *layer + ":" + row.featureUuid, ", ");
            uuids.add(row.featureUuid);
        }
    }
    if (count == 0) return passOutcome();
    return failWithFeatures(std::to_string(count) + " (code,type) pair(s) not present in the source layers: " + details,
                            uuids.take());
}

}  // namespace QV::Rules::Exec::Data
