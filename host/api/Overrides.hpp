#pragma once
// Graphic override rules, their groups and the combinations that apply them in order. The host's
// own rules and combinations cannot be changed or deleted (kErrNoAccessRight).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "api/Codes.hpp"
#include "api/Guid.hpp"
#include "api/Values.hpp"

namespace QV::Host {

namespace detail {
struct State;
}

struct FillCategories {
    bool cut = false, cover = false, drafting = false;
    friend bool operator==(const FillCategories&, const FillCategories&) = default;
};

struct SurfaceCategories {
    bool cut = false, uncut = false;
    friend bool operator==(const SurfaceCategories&, const SurfaceCategories&) = default;
};

// Every aspect is absent unless the rule sets it.
struct OverrideStyle {
    std::optional<std::int32_t> lineType;
    std::optional<std::int16_t> lineMarkerTextPen;
    std::optional<std::int32_t> fillType;
    FillCategories fillCategories;
    std::optional<std::int16_t> fillForegroundPen;
    FillCategories fillForegroundCategories;
    std::optional<std::int16_t> fillBackgroundPen;
    std::optional<Colour> fillBackgroundColour;
    FillCategories fillBackgroundCategories;
    std::optional<std::int32_t> surface;
    std::optional<Colour> surfaceColour;
    SurfaceCategories surfaceCategories;
    std::optional<bool> showSkinSeparators;
    std::optional<bool> overridePenColourAndThickness;
    std::optional<SurfaceCategories> hiddenContours;
    friend bool operator==(const OverrideStyle&, const OverrideStyle&) = default;
};

struct OverrideRuleGroup {
    Guid guid;
    std::string name;
    friend bool operator==(const OverrideRuleGroup&, const OverrideRuleGroup&) = default;
};

struct OverrideRule {
    Guid guid;
    Guid group;
    std::string name;
    OverrideStyle style;
    std::string criterion;              // the criterion as the host's text, kept as given
    bool builtIn = false;
    friend bool operator==(const OverrideRule&, const OverrideRule&) = default;
};

struct OverrideCombination {
    Guid guid;
    std::string name;
    std::vector<Guid> rules;            // applied in this order
    bool builtIn = false;
    friend bool operator==(const OverrideCombination&, const OverrideCombination&) = default;
};

class Overrides {
public:
    explicit Overrides(detail::State& s) : s_(s) {}

    Answer<std::vector<OverrideRuleGroup>> groups() const;
    Code createGroup(OverrideRuleGroup& group);                  // kErrNameUsed for a used name

    Answer<std::vector<OverrideRule>> rules() const;             // group order, then creation order
    Answer<OverrideRule> rule(const Guid& guid) const;
    Code createRule(OverrideRule& rule);                         // in rule.group; names unique
    Code changeRule(const OverrideRule& rule);
    Code removeRule(const Guid& guid);                           // and from every combination

    Answer<std::vector<OverrideCombination>> combinations() const;
    Answer<OverrideCombination> combination(const Guid& guid) const;
    Code createCombination(OverrideCombination& combination);   // every rule must exist
    // Stores the name; replaces the rule list only when `rules` is given.
    Code changeCombination(const Guid& guid, const std::string& name, const std::optional<std::vector<Guid>>& rules);
    Code removeCombination(const Guid& guid);
    Guid activeCombination() const;
    Code setActiveCombination(const Guid& guid);                 // nil: none

private:
    detail::State& s_;
};

}  // namespace QV::Host
