// Rules 23 and 56: column values checked by type token, and by the pack's own patterns.

#include "rules/exec/Executors.hpp"

#include <algorithm>
#include <map>

#include "rules/exec/ColumnChecks.hpp"
#include "rules/exec/DataValues.hpp"
#include "rules/exec/Pattern.hpp"
#include "store/ReadSnapshot.hpp"

namespace QV::Rules::Exec::Data {

ExecResult ColumnsDataValidationExec::execute(const RuleRecord& rule, RunContext& context) const {
    const auto tokens = splitCommaList(ruleValueText(rule.valoare_regula));
    if (tokens.empty()) return passOutcome();
    const auto& rows = context.attributesOfLayer(rule.formula_regula);
    if (!rows) return storeReadFailed(rows.error());
    const bool kit = context.isKitLine();
    for (const auto& token : tokens) {
        const auto parsed = parseColumnToken(token);
        if (!parsed) return errorOutcome("malformed rule-23 token (expected Col-dtype): " + token);
        const ColumnCheck check = makeValidator(parsed->type, context);
        if (!check.missingVocabulary.empty())
            return errorOutcome("vocabulary '" + check.missingVocabulary + "' is missing from the installed rule-pack (needed by " +
                                parsed->column + " [" + parsed->type + "]) \u2014 repair/reinstall the pack");
        std::int64_t count = 0;
        std::string list;
        FeatureList uuids;
        for (const auto& row : *rows) {
            const auto value = cellText(*row.attributes, parsed->column);
            const bool invalid = value ? check.reject(*value) : kit;
            if (!invalid) continue;
            ++count;
            appendSeparated(list, row.featureUuid, ", ");
            uuids.add(row.featureUuid);
        }
        if (count > 0)
            return failWithFeatures(parsed->column + " [" + parsed->type + "]: " + std::to_string(count) + " invalid: " + list,
                                    uuids.take());
    }
    return passOutcome();
}

ExecResult ColumnsRegexValidationExec::execute(const RuleRecord& rule, RunContext& context) const {
    const nlohmann::json value = ruleValueJson(rule.valoare_regula);
    if (!value.is_object()) return passOutcome();

    struct ColumnEntry {
        std::string column;
        std::vector<const Pattern*> patterns;
    };
    std::int64_t count = 0;
    std::string list;
    FeatureList uuids;
    for (const auto& [layer, entriesJson] : value.items()) {
        std::vector<Pattern> compiled;  // stable: reserved before any pointer is taken
        std::vector<ColumnEntry> entries;
        if (entriesJson.is_array()) {
            compiled.reserve(entriesJson.size());
            for (const auto& entry : entriesJson) {
                if (!entry.is_object()) continue;
                const auto match = entry.find("match");
                const auto columns = entry.find("columns");
                if (match == entry.end() || columns == entry.end() || !match->is_string() || !columns->is_array()) continue;
                auto pattern = Pattern::compile(match->get_ref<const std::string&>());
                if (!pattern)
                    return errorOutcome("rule-56: invalid regex '" + match->get<std::string>() + "' for layer '" + layer + "'");
                compiled.push_back(std::move(*pattern));
                for (const auto& column : *columns) {
                    if (!column.is_string()) continue;
                    const std::string name = trimWhitespace(column.get_ref<const std::string&>());
                    auto it = std::find_if(entries.begin(), entries.end(), [&](const ColumnEntry& e) { return e.column == name; });
                    if (it == entries.end()) it = entries.insert(entries.end(), ColumnEntry{name, {}});
                    it->patterns.push_back(&compiled.back());
                }
            }
        }
        if (entries.empty()) continue;
        const auto& rows = context.attributesOfLayer(layer);
        // A layer that cannot be read is reported like any other failed read, not passed over.
        if (!rows) return storeReadFailed(rows.error());
        for (const auto& row : *rows) {
            for (const auto& entry : entries) {
                const std::string text = trimWhitespace(cellText(*row.attributes, entry.column).value_or(std::string()));
                bool fails = text.empty();
                for (const Pattern* p : entry.patterns) {
                    if (fails) break;
                    auto m = p->matches(text, Pattern::Anchor::Whole);
                    if (!m)
                        return errorOutcome("rule-56: invalid regex '" + p->source() + "' for layer '" + layer + "'");
                    fails = !*m;
                }
                if (!fails) continue;
                ++count;
                appendSeparated(list, layer + "." + entry.column + "/" + row.featureUuid, ", ");
                uuids.add(row.featureUuid);
            }
        }
    }
    if (count == 0) return passOutcome();
    return failWithFeatures(std::to_string(count) + " value(s) fail their column regex: " + list, uuids.take());
}

}  // namespace QV::Rules::Exec::Data
