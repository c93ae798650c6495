#pragma once
// Version texts of rule packs and validator kits: the engine compatibility range of a manifest and
// the dotted version comparison of the kit checks.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rules/RuleRecord.hpp"

namespace QV::Rules {

// The rule engine's own version, against which a pack's "engineCompatRange" is evaluated.
inline constexpr std::string_view kEngineVersion = "0.5.41";

// Components split at '.': each worth its leading run of ASCII digits (0 when it starts with
// anything else); a trailing '.' adds a component 0. Values too large for 64 bits saturate.
std::vector<std::int64_t> versionParts(std::string_view version);
// -1, 0 or 1, component by component, the shorter list padded with zeros.
int compareVersions(std::string_view a, std::string_view b);

struct ConstraintCheck {
    bool recognised = false;
    bool satisfied = false;
};
// One comparator of a range: an operator run of '<', '=' and '>' ("", "=", "==", ">", "<", ">=",
// "<=") and a version holding at least one digit; anything else is not recognised.
ConstraintCheck constraintSatisfied(std::string_view engineVersion, std::string_view token);

// "engineCompat" {"engine","range"} for the first recognised comparator of the range that fails;
// none for an empty range or when every recognised comparator holds.
std::optional<PackWarning> engineCompatWarning(std::string_view engineVersion, std::string_view range);

// Validator kit versions: components split at '.', each worth the number its decimal digits form
// in order (other characters skipped; no digits: 0), a missing component 0. Exact for any length.
int compareDottedVersions(std::string_view a, std::string_view b);

}  // namespace QV::Rules
