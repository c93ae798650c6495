#pragma once
// Column-type tokens turned into checks of one value: the two date forms, decimals, council
// decision numbers, enumerations and the pack's vocabularies.

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>

#include "rules/RuleExecutor.hpp"

namespace QV::Rules::Exec::Data {

struct ColumnCheck {
    // True when the value is not acceptable; empty when `missingVocabulary` is set.
    std::function<bool(const std::string&)> reject;
    // The vocabulary the check needs and the pack lacks (or holds empty).
    std::string missingVocabulary;
};

struct VocabularyBinding {
    std::string name;
    bool byLongDefinition = false;
};

std::optional<VocabularyBinding> vocabularyForType(std::string_view type);
ColumnCheck makeValidator(const std::string& type, const RunContext& context);
ColumnCheck memberOf(std::unordered_set<std::string> allowed, const std::string& vocabularyName, bool trimFirst);

// Whole-value matches of the four built-in patterns ("Date", "Date_2", "Zecimale", "HCL").
bool matchesBuiltIn(std::string_view type, std::string_view value);

}  // namespace QV::Rules::Exec::Data

namespace QV::Rules {

// Which vocabulary validates a column of a layer, from a pack's data rules: the first type-23
// rule on the layer listing the column decides (by its type token), else a type-25 rule listing it
// among its first three columns (hilucs1/2/3validare by codes); an empty name when none does.
Exec::Data::VocabularyBinding vocabularyForColumn(std::span<const RuleRecord> rules, std::string_view layer,
                                                  std::string_view column);

}  // namespace QV::Rules
