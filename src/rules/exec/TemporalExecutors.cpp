// Rules 24, 40, 47 and 48: approval, expiry and revision dates against the validation day, one
// value per column, values matching a reference feature, and approval–expiry intervals.

#include "rules/exec/Executors.hpp"

#include <algorithm>

#include "rules/exec/DataValues.hpp"
#include "rules/exec/DateKey.hpp"
#include "store/ReadSnapshot.hpp"

namespace QV::Rules::Exec::Data {

namespace {

std::optional<std::int64_t> attributeDateKey(const nlohmann::json& attributes, const std::string& column) {
    if (!hasValue(attributes, column)) return std::nullopt;
    return parseDateKey(attributeText(attributes, column));
}

RuleOutcome layerReadFailed(const std::string& layer, const Core::Error& error) {
    return errorOutcome("store read failed (" + layer + "): " + error.message);
}

std::string detailOf(const std::string& uuid, const std::string& column, const nlohmann::json& attributes) {
    return uuid + "." + column + "=" + (hasValue(attributes, column) ? attributeText(attributes, column) : "<null>");
}

struct IntervalSpec {
    std::string layer, approval, expiry;
};

std::optional<IntervalSpec> parseIntervalSpec(std::string_view text) {
    const auto items = splitCommaList(text);
    if (items.size() != 2) return std::nullopt;
    const std::size_t dash = items[1].find('-');
    if (dash == std::string::npos) return std::nullopt;
    IntervalSpec parsed{items[0], items[1].substr(0, dash), items[1].substr(dash + 1)};
    if (parsed.approval.empty() || parsed.expiry.empty() || parsed.expiry.find('-') != std::string::npos) return std::nullopt;
    return parsed;
}

}  // namespace

ExecResult TemporalDataValidationExec::execute(const RuleRecord& rule, RunContext& context) const {
    const std::string* clock = context.today();
    if (!clock || clock->empty()) return errorOutcome("validation clock not set (rule 24 needs 'today')");
    const auto clockKey = parseDateKey(*clock);
    if (!clockKey) return errorOutcome("validation clock unparseable: " + *clock);
    const std::int64_t today = dayOfKey(*clockKey);

    const auto columns = splitCommaList(ruleValueText(rule.valoare_regula));
    const auto has = [&](std::string_view c) { return std::find(columns.begin(), columns.end(), c) != columns.end(); };
    enum class Mode { Interval, Expiry, Revision } mode;
    if (has("Data_aprob") && has("Data_exp")) mode = Mode::Interval;
    else if (columns.size() == 1 && columns[0] == "Data_exp") mode = Mode::Expiry;
    else if (columns.size() == 1 && columns[0] == "Revizie") mode = Mode::Revision;
    else return errorOutcome("rule 24: unsupported date column set in valoare_regula");

    const auto& rows = context.attributesOfLayer(rule.formula_regula);
    if (!rows) return layerReadFailed(rule.formula_regula, rows.error());
    const bool kit = context.isKitLine();
    std::size_t count = 0;
    std::string list;
    FeatureList uuids;
    for (const auto& row : *rows) {
        const auto& attrs = *row.attributes;
        bool good = false;
        if (mode == Mode::Interval) {
            const auto a = attributeDateKey(attrs, "Data_aprob");
            const auto e = attributeDateKey(attrs, "Data_exp");
            good = a && e && dayOfKey(*a) < today && today < dayOfKey(*e);
        } else if (mode == Mode::Expiry) {
            const auto e = attributeDateKey(attrs, "Data_exp");
            good = e && (kit ? dayOfKey(*e) >= today : dayOfKey(*e) <= today);
        } else {
            const auto r = attributeDateKey(attrs, "Revizie");
            good = r && dayOfKey(*r) <= today;
        }
        if (good) continue;
        ++count;
        appendJoined(list, row.featureUuid);
        uuids.add(row.featureUuid);
    }
    if (count == 0) return passOutcome();
    return failWithFeatures(std::to_string(count) + " feature(s) with bad temporal data: " + list, uuids.take());
}

ExecResult TemporalDatesEqualExec::execute(const RuleRecord& rule, RunContext& context) const {
    const auto columns = splitCommaList(ruleValueText(rule.valoare_regula));
    const auto& rows = context.attributesOfLayer(rule.formula_regula);
    if (!rows) return storeReadFailed(rows.error());
    std::size_t count = 0;
    std::string details;
    FeatureList uuids;
    for (const auto& column : columns) {
        std::optional<std::string> reference;
        for (const auto& row : *rows) {
            if (hasValue(*row.attributes, column)) {
                reference = attributeText(*row.attributes, column);
                break;
            }
        }
        if (!reference) continue;
        for (const auto& row : *rows) {
            const auto& attrs = *row.attributes;
            if (hasValue(attrs, column) && attributeText(attrs, column) == *reference) continue;
            ++count;
            appendJoined(details, detailOf(row.featureUuid, column, attrs));
            uuids.add(row.featureUuid);
        }
    }
    if (count == 0) return passOutcome();
    return failWithFeatures(std::to_string(count) + " != ref: " + details, uuids.take());
}

ExecResult TemporalDataMatchesExec::execute(const RuleRecord& rule, RunContext& context) const {
    const auto reference = splitCommaList(rule.formula_regula);
    const auto checked = splitCommaList(ruleValueText(rule.valoare_regula));
    if (reference.size() != 2 || checked.size() != 2)
        return errorOutcome("rule 47: formula_regula/valoare_regula must each be \"<layer>,<col>\"");
    const auto& refRows = context.attributesOfLayer(reference[0]);
    if (!refRows) return layerReadFailed(reference[0], refRows.error());
    if (refRows->empty() || !hasValue(*refRows->front().attributes, reference[1])) return passOutcome();
    const std::string refValue = attributeText(*refRows->front().attributes, reference[1]);
    const auto& rows = context.attributesOfLayer(checked[0]);
    if (!rows) return layerReadFailed(checked[0], rows.error());
    std::size_t count = 0;
    std::string details;
    FeatureList uuids;
    for (const auto& row : *rows) {
        const auto& attrs = *row.attributes;
        if (hasValue(attrs, checked[1]) && attributeText(attrs, checked[1]) == refValue) continue;
        ++count;
        appendJoined(details, detailOf(row.featureUuid, checked[1], attrs));
        uuids.add(row.featureUuid);
    }
    if (count == 0) return passOutcome();
    return failWithFeatures(std::to_string(count) + " != " + reference[0] + "." + reference[1] + " (" + refValue + "): " + details,
                            uuids.take());
}

ExecResult ZonesTemporalDatesExec::execute(const RuleRecord& rule, RunContext& context) const {
    const auto checked = parseIntervalSpec(rule.formula_regula);
    const auto reference = parseIntervalSpec(ruleValueText(rule.valoare_regula));
    if (!checked || !reference)
        return errorOutcome("rule 48: formula_regula/valoare_regula must be \"<layer>,<aprobCol>-<expCol>\"");
    const auto& refRows = context.attributesOfLayer(reference->layer);
    if (!refRows) return layerReadFailed(reference->layer, refRows.error());
    std::vector<std::pair<std::int64_t, std::int64_t>> intervals;
    for (const auto& row : *refRows) {
        const auto s = attributeDateKey(*row.attributes, reference->approval);
        const auto e = attributeDateKey(*row.attributes, reference->expiry);
        if (s && e) intervals.emplace_back(*s, *e);
    }
    if (intervals.empty()) return passOutcome();
    const auto& rows = context.attributesOfLayer(checked->layer);
    if (!rows) return layerReadFailed(checked->layer, rows.error());
    std::size_t count = 0;
    std::string details;
    FeatureList uuids;
    for (const auto& row : *rows) {
        const auto a = attributeDateKey(*row.attributes, checked->approval);
        const auto b = attributeDateKey(*row.attributes, checked->expiry);
        if (!a || !b) continue;
        std::string reason;
        if (*a < *b) {
            const bool overlaps = std::any_of(intervals.begin(), intervals.end(),
                                              [&](const auto& i) { return *a < i.second && i.first < *b; });
            if (overlaps) reason = "overlaps " + reference->layer;
        } else {
            reason = "aprob>=exp";
        }
        if (reason.empty()) continue;
        ++count;
        appendJoined(details, row.featureUuid + " (" + reason + ")");
        uuids.add(row.featureUuid);
    }
    if (count == 0) return passOutcome();
    return failWithFeatures(std::to_string(count) + " bad interval(s) in " + checked->layer + ": " + details, uuids.take());
}

}  // namespace QV::Rules::Exec::Data
