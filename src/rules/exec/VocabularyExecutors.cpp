// Rules 39 and 25: zone codes against their types, and the three HILUCS land-use levels against
// their vocabularies and each other.

#include "rules/exec/Executors.hpp"

#include <array>
#include <unordered_map>
#include <unordered_set>

#include "rules/exec/ColumnChecks.hpp"
#include "rules/exec/DataValues.hpp"
#include "store/ReadSnapshot.hpp"

namespace QV::Rules::Exec::Data {

namespace {

constexpr std::string_view kSCedilla = "\xC5\x9F";  // ş
constexpr std::string_view kSComma = "\xC8\x99";    // ș
constexpr std::string_view kTCedilla = "\xC5\xA3";  // ţ
constexpr std::string_view kTComma = "\xC8\x9B";    // ț

RuleOutcome missingVocabulary(std::string_view name) {
    return errorOutcome("vocabulary '" + std::string(name) +
                        "' is missing from the installed rule-pack \u2014 repair/reinstall the pack");
}

std::unordered_set<std::string> codesOf(const RunContext& context, std::string_view name) {
    std::unordered_set<std::string> codes;
    const auto& vocabularies = context.vocabularies();
    if (auto it = vocabularies.find(name); it != vocabularies.end())
        for (const auto& entry : it->second) codes.insert(entry.definitie);
    return codes;
}

std::string digitsAndUnderscores(std::string_view text) {
    std::string out;
    for (char c : text)
        if ((c >= '0' && c <= '9') || c == '_') out.push_back(c);
    return out;
}

}  // namespace

ExecResult CodTypeCorrelationExec::execute(const RuleRecord& rule, RunContext& context) const {
    const auto names = splitCommaList(ruleValueText(rule.valoare_regula));
    if (names.size() != 2)
        return errorOutcome("rule-39 expects 'Cod,Tip', got " + std::to_string(names.size()) + " columns");
    const std::string& codeColumn = names[0];
    const std::string& typeColumn = names[1];
    const auto& rows = context.attributesOfLayer(rule.formula_regula);
    if (!rows) return storeReadFailed(rows.error());

    std::unordered_map<std::string, std::string> types;
    const auto& vocabularies = context.vocabularies();
    if (auto it = vocabularies.find("zfzrsvalidare"); it != vocabularies.end())
        for (const auto& entry : it->second) types.emplace(entry.definitie, entry.definite_lung);
    if (types.empty()) return missingVocabulary("zfzrsvalidare");

    std::int64_t count = 0;
    std::string list;
    FeatureList uuids;
    for (const auto& row : *rows) {
        const auto code = cellText(*row.attributes, codeColumn);
        if (!code) return errorOutcome("rule-39: null/absent " + codeColumn + " (cod lookup throws)");
        const auto known = types.find(*code);
        if (known == types.end()) return errorOutcome("rule-39: " + codeColumn + " '" + *code + "' is not a known code");
        const auto& attrs = *row.attributes;
        const auto type = attrs.is_object() ? attrs.find(typeColumn) : attrs.end();
        if (!attrs.is_object() || type == attrs.end() || !type->is_string())
            return errorOutcome("rule-39: " + typeColumn + " null/absent/non-string (normalization throws)");
        const std::string got =
            trimWhitespace(replaceAll(replaceAll(type->get<std::string>(), kSCedilla, kSComma), kTCedilla, kTComma));
        const std::string want = replaceAll(trimWhitespace(known->second), kTCedilla, kTComma);
        if (got == want) continue;
        ++count;
        appendSeparated(list, row.featureUuid, ", ");
        uuids.add(row.featureUuid);
    }
    if (count == 0) return passOutcome();
    return failWithFeatures(std::to_string(count) + " Cod/Tip mismatches: " + list, uuids.take());
}

ExecResult HilucsCorrelationExec::execute(const RuleRecord& rule, RunContext& context) const {
    const auto names = splitCommaList(ruleValueText(rule.valoare_regula));
    if (names.size() < 3) return errorOutcome("rule-25 expects 3 HILUCS columns, got " + std::to_string(names.size()));
    const auto& rows = context.attributesOfLayer(rule.formula_regula);
    if (!rows) return storeReadFailed(rows.error());
    const auto set1 = codesOf(context, "hilucs1validare");
    if (set1.empty()) return missingVocabulary("hilucs1validare");
    const auto set2 = codesOf(context, "hilucs2validare");
    if (set2.empty()) return missingVocabulary("hilucs2validare");
    const auto set3 = codesOf(context, "hilucs3validare");
    if (set3.empty()) return missingVocabulary("hilucs3validare");

    std::int64_t count = 0;
    std::string list;
    FeatureList uuids;
    for (const auto& row : *rows) {
        const auto l1 = cellText(*row.attributes, names[0]);
        const auto l2 = cellText(*row.attributes, names[1]);
        const auto l3 = cellText(*row.attributes, names[2]);
        const std::string k1 = digitsAndUnderscores(l1.value_or(std::string()));
        const std::string k2 = digitsAndUnderscores(l2.value_or(std::string()));
        const bool bad = !l1 || !set1.contains(*l1) || (l2 && (l2->find(k1) == std::string::npos || !set2.contains(*l2))) ||
                         (l3 && (l3->find(k2) == std::string::npos || !set3.contains(*l3)));
        if (!bad) continue;
        ++count;
        appendSeparated(list, row.featureUuid, ", ");
        uuids.add(row.featureUuid);
    }
    if (count == 0) return passOutcome();
    return failWithFeatures(std::to_string(count) + " HILUCS hierarchy violations: " + list, uuids.take());
}

}  // namespace QV::Rules::Exec::Data

namespace QV::Rules {

Exec::Data::VocabularyBinding vocabularyForColumn(std::span<const RuleRecord> rules, std::string_view layer,
                                                  std::string_view column) {
    using namespace Exec::Data;
    for (const auto& rule : rules) {
        if (rule.formula_regula != layer) continue;
        const auto items = splitCommaList(ruleValueText(rule.valoare_regula));
        if (rule.tip_regula_id == 23) {
            for (const auto& item : items) {
                const auto token = parseColumnToken(item);
                if (!token || token->column != column) continue;
                return vocabularyForType(token->type).value_or(VocabularyBinding{});
            }
        } else if (rule.tip_regula_id == 25) {
            static constexpr std::array<std::string_view, 3> kLevels{"hilucs1validare", "hilucs2validare", "hilucs3validare"};
            for (std::size_t i = 0; i < items.size() && i < 3; ++i)
                if (items[i] == column) return VocabularyBinding{std::string(kLevels[i]), false};
        }
    }
    return VocabularyBinding{};
}

}  // namespace QV::Rules
