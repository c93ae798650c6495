#include "rules/exec/ColumnChecks.hpp"

#include <array>
#include <utility>

#include "rules/exec/DataValues.hpp"
#include "rules/exec/Pattern.hpp"

namespace QV::Rules::Exec::Data {

namespace {

struct BuiltIn {
    std::string_view type;
    std::optional<Pattern> pattern;
};

const std::array<BuiltIn, 4>& builtIns() {
    static const std::array<BuiltIn, 4> patterns = [] {
        const auto make = [](std::string_view type, std::string_view source) {
            auto p = Pattern::compile(source);
            return BuiltIn{type, p ? std::optional<Pattern>(std::move(*p)) : std::nullopt};
        };
        return std::array<BuiltIn, 4>{
            make("Date", R"(^\d{4}-(0[1-9]|1[0-2])-(0[1-9]|[12][0-9]|3[01])( 00:00:00(\+00:00)?)?$)"),
            make("Date_2", R"(^\d{1,6}/(0[1-9]|[1-2][0-9]|3[0-1])\.(0[1-9]|1[0-2])\.\d{4}$)"),
            make("Zecimale", R"(^\d*\.\d{1,2}\n?$)"),
            make("HCL", R"(^\d{1,6}\n?$)"),
        };
    }();
    return patterns;
}

}  // namespace

bool matchesBuiltIn(std::string_view type, std::string_view value) {
    for (const auto& b : builtIns()) {
        if (b.type != type) continue;
        if (!b.pattern) return false;
        auto m = b.pattern->matches(value, Pattern::Anchor::Whole);
        return m && *m;
    }
    return false;
}

std::optional<VocabularyBinding> vocabularyForType(std::string_view type) {
    static constexpr std::array<std::tuple<std::string_view, std::string_view, bool>, 15> kTable{{
        {"check_cod", "zfzrsvalidare", false},
        {"check_h1", "hilucs1validare", false},
        {"check_h2", "hilucs2validare", false},
        {"check_h3", "hilucs3validare", false},
        {"TRCC", "tipreteacc", true},
        {"TZ", "tipzona", true},
        {"TRU", "tipru", true},
        {"TSZ", "tipsubzona", true},
        {"TRTE", "tiprte", true},
        {"STRTE", "subtiprte", true},
        {"check_tipcod", "zfzrsvalidare", true},
        {"check_nivelplan", "nivelplan", true},
        {"check_stadiurte", "stadiurte", true},
        {"check_stadiuccom", "stadiuccom", true},
        {"check_subtipccom", "subtipccom", true},
    }};
    for (const auto& [token, name, longDefinition] : kTable)
        if (token == type) return VocabularyBinding{std::string(name), longDefinition};
    return std::nullopt;
}

ColumnCheck memberOf(std::unordered_set<std::string> allowed, const std::string& vocabularyName, bool trimFirst) {
    if (allowed.empty()) return ColumnCheck{{}, vocabularyName};
    return ColumnCheck{[set = std::move(allowed), trimFirst](const std::string& value) {
                           return !set.contains(trimFirst ? trimWhitespace(value) : value);
                       },
                       {}};
}

ColumnCheck makeValidator(const std::string& type, const RunContext& context) {
    if (auto binding = vocabularyForType(type)) {
        const bool kit = context.isKitLine();
        std::unordered_set<std::string> values;
        const auto& vocabularies = context.vocabularies();
        if (auto it = vocabularies.find(binding->name); it != vocabularies.end()) {
            const bool trimEntries = kit && (type == "check_cod" || type == "check_tipcod");
            for (const auto& entry : it->second) {
                const std::string& v = binding->byLongDefinition ? entry.definite_lung : entry.definitie;
                values.insert(trimEntries ? trimWhitespace(v) : v);
            }
        }
        return memberOf(std::move(values), binding->name, kit);
    }
    if (type == "Date" || type == "Date_2")
        return ColumnCheck{[type](const std::string& v) { return !matchesBuiltIn(type, trimWhitespace(v)); }, {}};
    if (type == "Zecimale" || type == "HCL")
        return ColumnCheck{[type](const std::string& v) { return !matchesBuiltIn(type, v); }, {}};
    const auto pieces = splitUnderscores(type);
    std::unordered_set<std::string> allowed(pieces.begin(), pieces.end());
    return ColumnCheck{[allowed = std::move(allowed)](const std::string& v) { return !allowed.contains(v); }, {}};
}

}  // namespace QV::Rules::Exec::Data
